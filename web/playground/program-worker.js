// Runs one pixo program built for wasm32-wasip1 (see
// src/platform/wasi/host.h for what it imports), in a worker of its own so
// that a program that never waits cannot freeze the page and can always be
// stopped (the page ends the worker).
//
// WASI comes from @bjorn3/browser_wasi_shim over an in-memory file system:
// the program's files in its working folder "/", the DejaVu fonts at their
// Debian paths. Waiting for input suspends the program through JavaScript
// Promise Integration (WebAssembly.Suspending / promising), so this worker
// goes on taking the page's input and running the timers meanwhile.
//
// Messages from the page: start {module, files, fonts, args, env}, key,
// mouse, quit. To the page: window, frame, output, title, cursor, files,
// started, exit {status, reason}, unsupported {what}.
import { ConsoleStdout, Directory, File, OpenFile, PreopenDirectory, WASI, WASIProcExit } from '@bjorn3/browser_wasi_shim';

// Appending to a file copies it whole in the shim, which makes a file
// written in small pieces (stdio's buffers, a log) cost its size squared:
// files keep spare room instead, as a vector does.
const room = new WeakMap(); // File -> its backing buffer, longer than its data
function writeAt(file, data, at) {
    const end = at + data.byteLength;
    let buf = room.get(file);
    if (!buf || buf.byteLength < end || buf.buffer !== file.data.buffer) {
        buf = new Uint8Array(Math.max(end, 2 * file.data.byteLength, 4096));
        buf.set(file.data);
    }
    buf.set(data, at);
    room.set(file, buf);
    file.data = buf.subarray(0, Math.max(end, file.data.byteLength));
    changed.add(file);
}
OpenFile.prototype.fd_write = function (data) {
    if (this.file.readonly) return { ret: 8 /* BADF */, nwritten: 0 };
    writeAt(this.file, data, Number(this.file_pos));
    this.file_pos += BigInt(data.byteLength);
    return { ret: 0, nwritten: data.byteLength };
};
OpenFile.prototype.fd_pwrite = function (data, offset) {
    if (this.file.readonly) return { ret: 8, nwritten: 0 };
    writeAt(this.file, data, Number(offset));
    return { ret: 0, nwritten: data.byteLength };
};

// A file in memory never makes a reader wait: a program that opens its file
// without waiting and then asks for waiting reads again (as drone-reach
// does) gets what it asked for.
OpenFile.prototype.fd_fdstat_set_flags = function () {
    return 0;
};

const changed = new Set(); // files written since they were last sent
let root = null;           // the working folder
let instance = null;
let exports = null;

// --- output --------------------------------------------------------------
// What the program writes goes to the page in pieces: at once when a piece
// holds a line end or much text, and whenever the program waits or ends.
// Standard output and standard error keep the order they were written in,
// as they do in a terminal: one list of pieces, a stream's run in each.
const outputs = []; // [{stream, parts}]
let lastOutput = 0;
function writer(stream) {
    const decoder = new TextDecoder('utf-8');
    return new ConsoleStdout((bytes) => {
        const text = decoder.decode(bytes, { stream: true });
        const last = outputs[outputs.length - 1];
        if (last && last.stream === stream) last.parts.push(text);
        else outputs.push({ stream, parts: [text] });
        const now = performance.now();
        if (now - lastOutput > 50) flushOutput();
    });
}
function flushOutput() {
    lastOutput = performance.now();
    for (const { stream, parts } of outputs) postMessage({ type: 'output', stream, text: parts.join('') });
    outputs.length = 0;
}

// --- the window ------------------------------------------------------------
// A copy of the window's RGBA pixels, and the part drawn since the page was
// last sent a frame. Frames go out at most every 15 ms while the program
// presents without waiting, so a busy program cannot flood the page.
let win = { w: 0, h: 0, rgba: null };
let dirty = null; // {x0, y0, x1, y1}
let presents = 0; // presentations not yet sent
let lastFrame = 0;

function flushFrame() {
    if (!presents) return;
    const rects = [];
    const transfer = [];
    if (dirty) {
        const { x0, y0, x1, y1 } = dirty;
        const w = x1 - x0, h = y1 - y0;
        const data = new Uint8ClampedArray(w * h * 4);
        for (let y = 0; y < h; y++)
            data.set(win.rgba.subarray(((y0 + y) * win.w + x0) * 4, ((y0 + y) * win.w + x1) * 4), y * w * 4);
        rects.push({ x: x0, y: y0, w, h, data });
        transfer.push(data.buffer);
    }
    postMessage({ type: 'frame', rects, presents }, transfer);
    dirty = null;
    presents = 0;
    lastFrame = performance.now();
}

function memory() {
    return new Uint8Array(exports.memory.buffer);
}

function string(ptr, bytes) {
    return new TextDecoder('utf-8').decode(memory().slice(ptr, ptr + bytes));
}

// --- input and timers --------------------------------------------------------
const backlog = []; // input the program's ring refused, in order
let wakeUp = null;  // resolves the program's sleep
const timers = new Map();

// Hands one input to the program; false when its ring is full.
function feed(m) {
    switch (m.type) {
    case 'key': {
        const bytes = new TextEncoder().encode(m.name || '').slice(0, 31);
        const at = exports.pixo_key_name();
        const mem = memory();
        mem.set(bytes, at);
        mem[at + bytes.length] = 0;
        return exports.pixo_input_key(m.down ? 1 : 0, m.cp, m.sym) !== 0;
    }
    case 'mouse':
        return exports.pixo_input_mouse(m.kind, m.button, m.x, m.y) !== 0;
    case 'quit':
        exports.pixo_input_quit();
        return true;
    }
    return true;
}

// Delivers the backlog; true when anything was delivered.
function deliver() {
    let any = false;
    while (backlog.length && feed(backlog[0])) {
        backlog.shift();
        any = true;
    }
    return any;
}

function wake() {
    const w = wakeUp;
    wakeUp = null;
    if (w) w();
}

const host = {
    window(w, h) {
        win = { w, h, rgba: new Uint8ClampedArray(w * h * 4) };
        dirty = null;
        postMessage({ type: 'window', w, h });
    },
    draw(ptr, x, y, w, h) {
        const src = memory();
        for (let r = 0; r < h; r++)
            win.rgba.set(src.subarray(ptr + r * w * 4, ptr + (r + 1) * w * 4), ((y + r) * win.w + x) * 4);
        dirty = dirty
            ? { x0: Math.min(dirty.x0, x), y0: Math.min(dirty.y0, y), x1: Math.max(dirty.x1, x + w), y1: Math.max(dirty.y1, y + h) }
            : { x0: x, y0: y, x1: x + w, y1: y + h };
    },
    present() {
        presents++;
        if (performance.now() - lastFrame >= 15) flushFrame();
    },
    title(ptr, bytes) {
        postMessage({ type: 'title', text: string(ptr, bytes) });
    },
    cursor(shown) {
        postMessage({ type: 'cursor', shown: shown !== 0 });
    },
    timer(id, ms) {
        clearInterval(timers.get(id));
        timers.delete(id);
        if (ms > 0)
            timers.set(id, setInterval(() => {
                if (!exports) return;
                exports.pixo_timer(id);
                wake();
            }, ms));
    },
    // Replaced by a suspending function below.
    sleep() {},
};

function sleep() {
    flushOutput();
    flushFrame();
    sendFiles();
    if (deliver()) return undefined; // the program has input to take
    return new Promise((resolve) => { wakeUp = resolve; });
}

// --- files -----------------------------------------------------------------
function pathOf(file) {
    const walk = (dir, prefix) => {
        for (const [name, entry] of dir.contents) {
            if (entry === file) return prefix + name;
            if (entry instanceof Directory && prefix + name !== 'usr') {
                const found = walk(entry, prefix + name + '/');
                if (found) return found;
            }
        }
        return null;
    };
    return walk(root, '');
}

// The files written since they were last sent, to be offered as downloads.
function sendFiles() {
    if (!changed.size) return;
    const files = [];
    for (const file of changed) {
        const name = pathOf(file);
        if (name) files.push({ name, bytes: file.data.slice() });
    }
    changed.clear();
    if (files.length) postMessage({ type: 'files', files }, files.map((f) => f.bytes.buffer));
}

// --- start and end -----------------------------------------------------------
function tree(entries) {
    // {path: bytes} into nested Directory contents.
    const top = new Map();
    for (const [path, bytes] of entries) {
        const parts = path.split('/').filter((p) => p);
        let dir = top;
        for (const part of parts.slice(0, -1)) {
            if (!dir.has(part)) dir.set(part, new Directory(new Map()));
            dir = dir.get(part).contents;
        }
        dir.set(parts[parts.length - 1], new File(bytes));
    }
    return top;
}

// How a program that did not call exit ended, in the desktop's terms: the
// status a shell would show and one sentence.
function ending(error, stderrText) {
    const text = String(error && error.message || error);
    if (/unreachable/.test(text)) {
        if (/pixo: out of memory/.test(stderrText))
            return { status: 134, reason: 'The program ran out of memory.' };
        return { status: 134, reason: 'The program stopped itself (abort(), or a failed check such as assert).' };
    }
    if (/out of bounds|Maximum call stack|stack overflow/i.test(text))
        return { status: 139, reason: 'The program used memory it does not own, or recursed too deep (on the desktop: a segmentation fault).' };
    if (/divide by zero|integer overflow|remainder by zero/i.test(text))
        return { status: 136, reason: 'The program divided an integer by zero (on the desktop: a floating-point exception).' };
    return { status: 134, reason: 'The program stopped with an error: ' + text };
}

let stderrSeen = '';

async function start(m) {
    if (typeof WebAssembly.Suspending !== 'function' || typeof WebAssembly.promising !== 'function') {
        postMessage({ type: 'unsupported', what: 'WebAssembly JavaScript Promise Integration (JSPI)' });
        return;
    }
    const files = new Map();
    for (const f of m.fonts) files.set(f.path, f.bytes);
    for (const f of m.files) files.set(f.name, f.bytes);
    root = new Directory(tree(files));
    const stdout = writer(1);
    const stderrWriter = writer(2);
    const stderr = new ConsoleStdout((bytes) => {
        stderrSeen = (stderrSeen + new TextDecoder().decode(bytes)).slice(-4096);
        stderrWriter.write(bytes);
    });
    const wasi = new WASI(['program', ...(m.args || [])], m.env || [],
        [new OpenFile(new File(new Uint8Array(0))), stdout, stderr, new PreopenDirectory('/', root.contents)], { debug: false });
    // The preopened folder's contents are the root's, so pathOf finds files
    // created through either.
    const imports = {
        wasi_snapshot_preview1: wasi.wasiImport,
        pixo: { ...host, sleep: new WebAssembly.Suspending(sleep) },
    };
    try {
        instance = await WebAssembly.instantiate(m.module, imports);
    } catch (e) {
        postMessage({ type: 'exit', status: 127, reason: 'The program could not be started: ' + e.message });
        return;
    }
    exports = instance.exports;
    wasi.inst = instance;
    postMessage({ type: 'started' });
    let result;
    try {
        await WebAssembly.promising(exports._start)();
        result = { status: 0, reason: '' };
    } catch (e) {
        if (e instanceof WASIProcExit) result = { status: e.code & 255, reason: '' };
        else result = ending(e, stderrSeen);
    }
    exports = null;
    for (const id of timers.values()) clearInterval(id);
    timers.clear();
    flushOutput();
    flushFrame();
    sendFiles();
    postMessage({ type: 'exit', ...result });
}

onmessage = (e) => {
    const m = e.data;
    if (m.type === 'start') {
        start(m);
        return;
    }
    backlog.push(m);
    if (exports && deliver()) wake();
};
