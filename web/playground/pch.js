// Precompiled headers for the playground's builds. A program's own leading
// #include <...> lines, made once into a precompiled header, stand in for
// those lines when it is built again: the compiler then reads them in a
// fraction of the time, and the program sees exactly what its own lines
// give it, nothing more. (One header for many programs would show them
// names they never included, which a desktop compiler then refuses.)
//
// The compile command is the one commands.json holds: it ends with
// -o /src/main.o -x c++ /src/main.cpp.

// The system headers a source includes before anything else but comments
// and blank lines, in order; empty when it starts otherwise.
export function leadingIncludes(source) {
    const includes = [];
    const text = source.replace(/\/\*[\s\S]*?\*\//g, (c) => c.replace(/[^\n]/g, ' '));
    for (const raw of text.split('\n')) {
        const line = raw.replace(/\/\/.*$/, '').trim();
        if (!line) continue;
        const m = /^#\s*include\s*<([\w./+-]+)>$/.exec(line);
        if (!m) break;
        includes.push(m[1]);
    }
    return includes;
}

export function headerText(includes) {
    return includes.map((h) => `#include <${h}>\n`).join('');
}

export const headerPath = '/pch/main.h';
export const pchPath = '/pch/main.pch';

// The command that makes the precompiled header at pchPath from the header
// at headerPath, without time stamps (the page's files have none).
export function pchCommand(compile) {
    const input = compile.indexOf('/src/main.cpp');
    const command = compile.slice(0, input - 2).map((w) =>
        (w === '-emit-obj' ? '-emit-pch' : w === '/src/main.o' ? pchPath : w));
    return [...command, '-fno-pch-timestamp', '-x', 'c++-header', headerPath];
}

// The compile command with the precompiled header at pchPath.
export function withPch(compile) {
    const input = compile.indexOf('/src/main.cpp');
    return [...compile.slice(0, input - 2), '-include-pch', pchPath, ...compile.slice(input - 2)];
}
