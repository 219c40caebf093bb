// Makes the playground in the site (called by web/CMakeLists.txt once the
// layer is built for wasm32-wasip1):
//   SITE/playground.html, SITE/cheatsheet.html
//   SITE/playground/app.js, compiler-worker.js, program-worker.js (bundled)
//   SITE/playground/clang/VERSION/  the compiler's files, as @yowasp/clang has them (gzipped)
//   SITE/playground/pixo.tar.gz     what a build in the page needs beside the
//                                   compiler: pixo's headers and libraries,
//                                   the examples' precompiled headers,
//                                   commands.json
//   SITE/playground/fonts/          the DejaVu fonts and where programs find them
//   SITE/playground/examples/       the examples and drone-reach, examples.json
//
// The command lines of commands.json come from the compiler's own driver
// (clang++ -###), run here in Node, and the precompiled headers are made by
// the same compiler the page runs, which is the only one that can read
// them. A build of every example through them checks the result before the
// page is written.
//
// Usage: node build.mjs CONFIG.json   (see web/CMakeLists.txt for its fields)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import zlib from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const here = path.dirname(fileURLToPath(import.meta.url));
const config = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const require = createRequire(path.join(config.nodeModules, 'x.js'));
const esbuild = require('esbuild');
const { marked } = require('marked');
const clangPackage = path.join(config.nodeModules, '@yowasp/clang');
const clangVersion = JSON.parse(fs.readFileSync(path.join(clangPackage, 'package.json'), 'utf8')).version;
const { runClang, runLLVM, Exit } = await import(path.join(clangPackage, 'gen/bundle.js'));
const { leadingIncludes, headerText, pchCommand, withPch } = await import('./pch.js');

const site = config.site;
const out = path.join(site, 'playground');
fs.mkdirSync(out, { recursive: true });

function copy(from, to) {
    fs.mkdirSync(path.dirname(to), { recursive: true });
    fs.copyFileSync(from, to);
}

// --- what a build in the page sees, under /pixo -------------------------------
const pack = {}; // path in the compiler's file system (no leading /) -> bytes
pack['pixo/include/graphics'] = fs.readFileSync(path.join(config.sourceDir, 'include/graphics'));
for (const name of fs.readdirSync(config.sdlInclude).filter((n) => n.endsWith('.h')).sort())
    pack['pixo/include/SDL/' + name] = fs.readFileSync(path.join(config.sdlInclude, name));
// drone-reach's one header of its own, found by its quoted #include.
pack['pixo/app/tools/printable.h'] = fs.readFileSync(path.join(config.sourceDir, 'tools/printable.h'));
pack['pixo/lib/libpixo.a'] = fs.readFileSync(config.pixoLibrary);
pack['pixo/lib/libfreetype.a'] = fs.readFileSync(config.freetypeLibrary);

function treeOf(files) {
    const root = {};
    for (const [p, data] of Object.entries(files)) {
        const parts = p.split('/');
        let dir = root;
        for (const part of parts.slice(0, -1)) dir = dir[part] = dir[part] || {};
        dir[parts[parts.length - 1]] = new Uint8Array(data);
    }
    return root;
}

async function run(args, files) {
    let log = '';
    const capture = (bytes) => { if (bytes) log += new TextDecoder().decode(bytes); };
    try {
        const result = await runLLVM(args, files, { stdout: capture, stderr: capture, decodeASCII: false, fetchProgress: () => {} });
        return { ok: true, files: result, log };
    } catch (e) {
        if (e instanceof Exit) return { ok: false, files: e.files, log };
        throw e;
    }
}

// The commands the driver would run for these arguments.
async function driverCommands(args) {
    let log = '';
    const capture = (bytes) => { if (bytes) log += new TextDecoder().decode(bytes); };
    const files = treeOf(pack);
    files.src = { 'main.cpp': new Uint8Array(0), 'main.o': new Uint8Array(0) }; // the driver wants its inputs
    try {
        await runClang(['clang++', '-###', ...args], files, { stdout: capture, stderr: capture, fetchProgress: () => {} });
    } catch (e) {
        throw new Error('the compiler driver failed:\n' + log);
    }
    const commands = [];
    for (const line of log.split('\n')) {
        if (!line.startsWith(' "')) continue;
        const words = Array.from(line.matchAll(/ (?:([^ "]+)|"((?:[^"\\]|\\.)*)")/g), (m) =>
            m[1] !== undefined ? m[1] : m[2].replace(/\\(.)/g, '$1'));
        if (words[0] === '') words.shift();
        commands.push(words);
    }
    if (!commands.length) throw new Error('the compiler driver gave no commands:\n' + log);
    return commands;
}

// The options of every program built in the page: the desktop's language and
// warnings, no exceptions (the target has none), the C library's emulations
// of what desktop programs call (signal, mmap, clock, getpid), pixo's
// headers as system headers.
const target = ['--target=wasm32-wasip1'];
const compileOptions = [
    ...target, '-std=c++17', '-O1', '-fno-exceptions', '-Wall', '-Wextra',
    '-D_WASI_EMULATED_SIGNAL', '-D_WASI_EMULATED_MMAN', '-D_WASI_EMULATED_PROCESS_CLOCKS', '-D_WASI_EMULATED_GETPID',
    '-isystem', '/pixo/include', '-isystem', '/pixo/include/SDL', '-iquote', '/pixo/app',
];
// The layer whole (it replaces the allocation functions, see
// src/platform/wasi/memory.cpp), FreeType with its longjmp, the emulations;
// 1 GiB of memory at most, and the desktop's 8 MB of stack, first in memory
// so that running past it stops the program instead of overwriting its data.
// The C library's pthread_create only fails (one thread a program): a
// program that starts a thread fails to link instead, where the page can
// say why.
const linkOptions = [
    ...target, '-Wl,--whole-archive', '/pixo/lib/libpixo.a', '-Wl,--no-whole-archive', '/pixo/lib/libfreetype.a',
    '-lsetjmp', '-lwasi-emulated-signal', '-lwasi-emulated-mman', '-lwasi-emulated-process-clocks',
    '-lwasi-emulated-getpid', '-Wl,--wrap=pthread_create', '-Wl,--max-memory=1073741824', '-Wl,-z,stack-size=8388608', '-Wl,--stack-first',
];

const [compile] = await driverCommands([...compileOptions, '-c', '/src/main.cpp', '-o', '/src/main.o']);
const [link] = await driverCommands([...linkOptions, '/src/main.o', '-o', '/src/program.wasm']);

// Precompiled headers for the include lines the examples start with (see
// pch.js), so that an example builds fast the first time too; the page
// makes one for any other program's lines once that program has built.
const exampleSources = [...config.examples.map((ex) => path.join(config.sourceDir, 'examples', ex.name + '.cpp')),
    path.join(config.sourceDir, 'main.cpp')];
// Each is 9 MB or more (3 MB to download): only the two lines most programs
// start with, <graphics> alone and with <string> (as the game example).
const prebuilt = [];
for (const includes of [['graphics'], ['graphics', 'string']]) {
    const files = treeOf(pack);
    files.pch = { 'main.h': Buffer.from(headerText(includes)) };
    const made = await run(pchCommand(compile), files);
    if (!made.ok) throw new Error(`the precompiled header of ${includes.join(', ')} failed:\n` + made.log);
    const file = `pixo/pch/${prebuilt.length}.pch`;
    pack[file] = made.files.pch['main.pch'];
    prebuilt.push({ includes, file });
}
pack['pixo/commands.json'] = Buffer.from(JSON.stringify({ compile, link, prebuilt }, null, 1));

// The check: every example built both ways and linked.
for (const file of exampleSources) {
    const text = fs.readFileSync(file);
    const includes = leadingIncludes(text.toString());
    const pch = prebuilt.find((p) => p.includes.join(' ') === includes.join(' '));
    for (const command of pch ? [compile, withPch(compile)] : [compile]) {
        const files = treeOf(pack);
        files.src = { 'main.cpp': text };
        if (command !== compile) files.pch = { 'main.pch': pack[pch.file], 'main.h': Buffer.from(headerText(includes)) };
        const compiled = await run(command, files);
        if (!compiled.ok || compiled.log.trim()) throw new Error(`${file} does not build cleanly:\n` + compiled.log);
        files.src = { 'main.o': compiled.files.src['main.o'] };
        delete files.pch;
        const linked = await run(link, files);
        if (!linked.ok) throw new Error(`${file} does not link:\n` + linked.log);
    }
}

// The pack as a ustar archive, its files in a fixed order.
function tar(files) {
    const blocks = [];
    const field = (buf, at, len, text) => buf.write(text, at, len, 'utf8');
    for (const name of Object.keys(files).sort()) {
        const data = Buffer.from(files[name]);
        const header = Buffer.alloc(512);
        let base = name, prefix = '';
        if (Buffer.byteLength(name) > 100) {
            const cut = name.lastIndexOf('/', 155);
            prefix = name.slice(0, cut);
            base = name.slice(cut + 1);
        }
        field(header, 0, 100, base);
        field(header, 100, 8, '0000644\0');
        field(header, 108, 8, '0000000\0');
        field(header, 116, 8, '0000000\0');
        field(header, 124, 12, data.length.toString(8).padStart(11, '0') + '\0');
        field(header, 136, 12, '00000000000\0');
        header.fill(' ', 148, 156);
        header[156] = '0'.charCodeAt(0);
        field(header, 257, 6, 'ustar\0');
        field(header, 263, 2, '00');
        field(header, 345, 155, prefix);
        let sum = 0;
        for (const b of header) sum += b;
        field(header, 148, 8, sum.toString(8).padStart(6, '0') + '\0 ');
        blocks.push(header, data, Buffer.alloc((512 - (data.length % 512)) % 512));
    }
    blocks.push(Buffer.alloc(1024));
    return Buffer.concat(blocks);
}
fs.writeFileSync(path.join(out, 'pixo.tar.gz'), zlib.gzipSync(tar(pack), { level: 6 }));

// --- the compiler -----------------------------------------------------------------
// Its large files gzipped (a third of their size), which the compiler
// worker unpacks as it fetches them, whatever the server.
fs.rmSync(path.join(out, 'clang'), { recursive: true, force: true });
const clangOut = path.join(out, 'clang', clangVersion);
fs.mkdirSync(clangOut, { recursive: true });
for (const name of fs.readdirSync(path.join(clangPackage, 'gen'))) {
    const from = path.join(clangPackage, 'gen', name);
    if (name === 'bundle.js') copy(from, path.join(clangOut, name));
    else if (name.endsWith('.wasm') || name.endsWith('.tar'))
        fs.writeFileSync(path.join(clangOut, name + '.gz'), zlib.gzipSync(fs.readFileSync(from), { level: 6 }));
}

// --- the page's scripts -------------------------------------------------------------
const common = { bundle: true, format: 'esm', target: 'es2022', minify: true, legalComments: 'linked', nodePaths: [config.nodeModules], logLevel: 'warning' };
await esbuild.build({ ...common, entryPoints: [path.join(here, 'app.js')], outfile: path.join(out, 'app.js') });
await esbuild.build({ ...common, entryPoints: [path.join(here, 'program-worker.js')], outfile: path.join(out, 'program-worker.js') });
await esbuild.build({
    ...common,
    entryPoints: [path.join(here, 'compiler-worker.js')],
    outfile: path.join(out, 'compiler-worker.js'),
    define: { CLANG_BUNDLE: JSON.stringify(`./clang/${clangVersion}/bundle.js`) },
    external: ['./clang/*'],
});
copy(path.join(here, 'style.css'), path.join(out, 'style.css'));

// --- fonts, examples, pages ------------------------------------------------------------
const fonts = [];
for (const name of fs.readdirSync(config.fontDir).filter((n) => n.endsWith('.ttf')).sort()) {
    copy(path.join(config.fontDir, name), path.join(out, 'fonts', name));
    fonts.push({ file: name, path: path.join(config.fontDir, name) });
}
fs.writeFileSync(path.join(out, 'fonts', 'fonts.json'), JSON.stringify(fonts));

const examples = [];
for (const ex of config.examples) {
    copy(path.join(config.sourceDir, 'examples', ex.name + '.cpp'), path.join(out, 'examples', ex.name + '.cpp'));
    examples.push({ name: ex.name, title: `${ex.name}: ${ex.title}`, source: ex.name + '.cpp' });
}
copy(path.join(config.sourceDir, 'main.cpp'), path.join(out, 'examples', 'drone-reach.cpp'));
for (const map of config.maps)
    examples.push({
        name: 'drone-reach-' + map,
        title: `drone-reach on the ${map} map`,
        source: 'drone-reach.cpp',
        files: [{ name: 'terkep.txt', url: `../maps/${map}/terkep.txt` }],
    });
fs.writeFileSync(path.join(out, 'examples', 'examples.json'), JSON.stringify(examples, null, 1));

const page = fs.readFileSync(path.join(here, 'playground.html'), 'utf8');
fs.writeFileSync(path.join(site, 'playground.html'), page);
const cheatsheet = fs.readFileSync(path.join(config.sourceDir, 'docs/cheatsheet.md'), 'utf8');
fs.writeFileSync(path.join(site, 'cheatsheet.html'), `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>pixo cheatsheet</title>
<style>body{font:15px/1.5 system-ui,sans-serif;max-width:60em;margin:1em auto;padding:0 1em}
table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:.2em .5em;vertical-align:top}
code,pre{font-family:ui-monospace,monospace}pre{background:#f4f4f4;padding:.5em}</style></head>
<body>${marked.parse(cheatsheet)}</body></html>
`);
console.log(`playground: ${path.join(site, 'playground.html')} (compiler ${clangVersion})`);
