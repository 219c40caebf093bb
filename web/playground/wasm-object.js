// The names an object file of the compiler's defines, read from the symbol
// table of its "linking" section (the format of LLVM's WebAssembly object
// files: varuint32 numbers, names as a length and UTF-8 bytes). A name only
// referred to is left out, and so is text that merely looks like a name
// (a string literal in the data).
export function definedSymbols(bytes) {
    const names = new Set();
    let at = 8; // past the magic number and the version
    const u32 = () => {
        let value = 0, shift = 0, byte;
        do {
            byte = bytes[at++];
            value += (byte & 0x7f) * 2 ** shift;
            shift += 7;
        } while (byte & 0x80);
        return value;
    };
    const name = () => {
        const n = u32();
        const text = new TextDecoder().decode(bytes.subarray(at, at + n));
        at += n;
        return text;
    };
    while (at < bytes.length) {
        const id = bytes[at++];
        const size = u32();
        const end = at + size;
        if (id === 0 && name() === 'linking') {
            u32(); // version
            while (at < end) {
                const type = bytes[at++];
                const length = u32();
                const next = at + length;
                if (type === 8) { // the symbol table
                    for (let count = u32(); count > 0; count--) {
                        const kind = bytes[at++];
                        const flags = u32();
                        const defined = !(flags & 0x10);
                        if (kind === 1) { // data: a name, then where it is when defined
                            const n = name();
                            if (defined) {
                                u32();
                                u32();
                                u32();
                                names.add(n);
                            }
                        } else if (kind === 3) { // a section
                            u32();
                        } else { // a function, global, tag or table
                            u32();
                            if (defined || flags & 0x40) {
                                const n = name();
                                if (defined) names.add(n);
                            }
                        }
                    }
                }
                at = next;
            }
        }
        at = end;
    }
    return names;
}
