// Builds a program in the page: Clang and LLD compiled to WebAssembly
// (@yowasp/clang, in ./clang/VERSION/), run in this worker so that the page
// never waits on them. The compiler's files (about 100 MB) are fetched once
// and kept in the browser's cache storage where it has one (pages on
// localhost or https; the version in their address keeps an old compiler
// from being taken for a new one), in its HTTP cache otherwise; all come
// gzipped, a third of their size, and are unpacked here. pixo.tar,
// fetched as any file of the site, holds the layer built for the same
// target, its headers, precompiled headers for the examples' include lines
// (pch.js) and the command lines the site's build took from the compiler's
// driver (commands.json), so that a build runs the compiler and the linker
// directly, each once.
//
// Messages from the page: build {id, source}. To the page: progress
// {text, done, total}, ready, built {id, wasm, module}, failed {id, log,
// diagnostics}, broken {text} (the compiler cannot be loaded).
import { diagnose, noMain, otherMain } from './diagnostics.js';
import { definedSymbols } from './wasm-object.js';
import { headerText, leadingIncludes, pchCommand, withPch } from './pch.js';

const cacheName = 'pixo-playground-compiler';
const networkFetch = self.fetch.bind(self);

// A gzipped file of the site, unpacked as it arrives (any static server
// can serve it: nothing depends on its Content-Encoding).
async function fetchGzipped(address) {
    const url = String(address);
    const response = await networkFetch(url + '.gz');
    if (!response.ok) return response;
    const type = url.endsWith('.wasm') ? 'application/wasm' : 'application/octet-stream';
    return new Response(response.body.pipeThrough(new DecompressionStream('gzip')), { headers: { 'Content-Type': type } });
}

// The compiler's files: from the cache storage, filling it on the first
// visit.
async function cachedFetch(input) {
    const url = String(typeof input === 'string' || input instanceof URL ? input : input.url);
    if (!self.caches) return fetchGzipped(url);
    let cache;
    try {
        cache = await caches.open(cacheName);
        const hit = await cache.match(url);
        if (hit) return hit;
    } catch (e) {
        return fetchGzipped(url);
    }
    const response = await fetchGzipped(url);
    if (response.ok) {
        try {
            await cache.put(url, response.clone());
        } catch (e) {
            // A full or refused cache only costs the next visit a download.
        }
    }
    return response;
}

// A ustar archive's regular files as {path: bytes}.
function untar(buffer) {
    const bytes = new Uint8Array(buffer);
    const files = {};
    const text = (at, n) => {
        let end = at;
        while (end < at + n && bytes[end]) end++;
        return new TextDecoder().decode(bytes.subarray(at, end));
    };
    for (let at = 0; at + 512 <= bytes.length;) {
        const name = text(at, 100);
        if (!name) break;
        const size = parseInt(text(at + 124, 12).trim() || '0', 8);
        const prefix = text(at + 345, 155);
        const type = String.fromCharCode(bytes[at + 156] || 48);
        if (type === '0') files[(prefix ? prefix + '/' : '') + name] = bytes.slice(at + 512, at + 512 + size);
        at += 512 + Math.ceil(size / 512) * 512;
    }
    return files;
}

// {path: bytes} into the compiler's tree of folders.
function treeOf(files) {
    const root = {};
    for (const [path, data] of Object.entries(files)) {
        const parts = path.split('/').filter((p) => p);
        let dir = root;
        for (const part of parts.slice(0, -1)) dir = dir[part] = dir[part] || {};
        dir[parts[parts.length - 1]] = data;
    }
    return root;
}

let clang = null;
let pack = null;     // the tree the builds see, pixo's files under /pixo
let commands = null; // {compile, link, prebuilt: [{includes, file}]}

async function load() {
    // The compiler's module takes the fetch it finds when it is evaluated.
    self.fetch = cachedFetch;
    const loading = import(CLANG_BUNDLE);
    const packResponse = await fetchGzipped(new URL('./pixo.tar', import.meta.url));
    const module = await loading;
    self.fetch = networkFetch;
    if (!packResponse.ok) throw new Error('pixo.tar.gz: ' + packResponse.status);
    const files = untar(await packResponse.arrayBuffer());
    commands = JSON.parse(new TextDecoder().decode(files['pixo/commands.json']));
    for (const p of commands.prebuilt) {
        pchs.set(p.includes.join(' '), files[p.file]);
        delete files[p.file];
    }
    pack = treeOf(files);
    clang = module;
    let last = 0;
    await clang.runLLVM(null, {}, {
        fetchProgress: ({ totalLength, doneLength }) => {
            const now = performance.now();
            if (now - last < 100 && doneLength < totalLength) return;
            last = now;
            postMessage({ type: 'progress', text: 'Downloading the compiler', done: doneLength, total: totalLength });
        },
    });
    postMessage({ type: 'progress', text: 'Starting the compiler', done: 1, total: 1 });
    // One run, so that the compiler's code is compiled by the browser before
    // the first build asks for it.
    await run(['clang', '--version'], {});
    postMessage({ type: 'ready' });
}

async function run(args, files) {
    const chunks = [];
    const decoder = new TextDecoder();
    const out = (bytes) => {
        if (bytes) chunks.push(decoder.decode(bytes, { stream: true }));
    };
    try {
        const result = await clang.runLLVM(args, files, { stdout: out, stderr: out, decodeASCII: false });
        return { ok: true, files: result, log: chunks.join('') };
    } catch (e) {
        if (e instanceof clang.Exit) return { ok: false, files: e.files, log: chunks.join('') };
        throw e;
    }
}

// The compiler's tree with the source at /src/main.cpp, and a precompiled
// header at pchPath (with the header it was made from, which the compiler
// looks for) when one is given.
function withSource(source, pch, includes) {
    const tree = { ...pack, src: { 'main.cpp': new TextEncoder().encode(source) } };
    if (pch) tree.pch = { 'main.pch': pch, 'main.h': new TextEncoder().encode(headerText(includes)) };
    return tree;
}

// Precompiled headers by the include lines they stand for (pch.js): the
// examples' come with the site, others are made after a program with new
// lines has built, for its next build. null marks lines that cannot be
// made into one.
const pchs = new Map();

async function makePch(key, includes) {
    if (pchs.has(key)) return;
    const tree = { ...pack, pch: { 'main.h': new TextEncoder().encode(headerText(includes)) } };
    const made = await run(pchCommand(commands.compile), tree);
    pchs.set(key, made.ok && made.files.pch && made.files.pch['main.pch'] ? made.files.pch['main.pch'] : null);
}

// Compiles with the program's precompiled header where there is one, and
// without it where that fails for any reason of the header's own.
async function compile(source, includes, key) {
    const pch = pchs.get(key);
    if (pch) {
        const compiled = await run(withPch(commands.compile), withSource(source, pch, includes));
        if (compiled.ok || !/precompiled|\.pch|cannot open file|Out of memory/i.test(compiled.log)) return compiled;
        pchs.set(key, null);
    }
    return run(commands.compile, withSource(source));
}

async function build(id, source) {
    const includes = leadingIncludes(source);
    const key = includes.join(' ');
    const compiled = await compile(source, includes, key);
    let log = compiled.log;
    if (!compiled.ok || !compiled.files.src || !compiled.files.src['main.o']) {
        postMessage({ type: 'failed', id, log, diagnostics: diagnose(log) });
        return;
    }
    // The C library starts __main_void (int main()) or __main_argc_argv
    // (int main(int, char**)), which the compiler makes of the program's
    // main.
    const defined = definedSymbols(compiled.files.src['main.o']);
    if (!defined.has('__main_void') && !defined.has('__main_argc_argv')) {
        const message = defined.has('main') ? otherMain : noMain;
        log += (log && !log.endsWith('\n') ? '\n' : '') + 'error: ' + message + '\n';
        postMessage({ type: 'failed', id, log, diagnostics: [...diagnose(compiled.log), { line: 0, column: 0, severity: 'error', message }] });
        return;
    }
    const linked = await run(commands.link, { ...pack, src: { 'main.o': compiled.files.src['main.o'] } });
    log += linked.log;
    const wasm = linked.ok && linked.files.src && linked.files.src['program.wasm'];
    if (!wasm) {
        postMessage({ type: 'failed', id, log, diagnostics: diagnose(log) });
        return;
    }
    let module;
    try {
        module = await WebAssembly.compile(wasm);
    } catch (e) {
        postMessage({ type: 'failed', id, log: log + '\n' + e.message, diagnostics: diagnose(log) });
        return;
    }
    postMessage({ type: 'built', id, module, log, diagnostics: diagnose(log) });
    if (includes.length && !pchs.has(key)) {
        // For the next build, once nothing else waits.
        queue = queue.then(() => makePch(key, includes)).catch(() => pchs.set(key, null));
    }
}

// The compiler itself failing on a program (not an error in it) as one
// entry: mostly its stack, which the browser keeps small, run out on a very
// long expression or line.
function compilerFailed(text) {
    const message = /Maximum call stack|too much recursion|stack overflow/i.test(text)
        ? 'the compiler ran out of stack on this program (a very long expression or line): split the long expression or line into shorter ones'
        : 'the compiler failed on this program: ' + text;
    return { line: 0, column: 0, severity: 'error', message };
}

const loaded = load();
loaded.catch((e) => postMessage({ type: 'broken', text: String(e && e.message || e) }));

// Builds run one after another, in the order asked.
let queue = Promise.resolve();
onmessage = (e) => {
    const m = e.data;
    if (m.type !== 'build') return;
    queue = queue.then(() => loaded).then(() => build(m.id, m.source)).catch((err) => {
        const text = String(err && err.message || err);
        postMessage({ type: 'failed', id: m.id, log: 'The compiler failed: ' + text, diagnostics: [compilerFailed(text)] });
    });
};
