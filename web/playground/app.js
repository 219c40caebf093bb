// The playground's page: one C++ source in a code editor, built in the page
// by the compiler worker and run by a program worker (see
// compiler-worker.js and program-worker.js), the program's window in the
// canvas beside the editor, its output and how it ended under it.
//
// For tests and tools the page keeps its state on document.body.dataset:
// state (loading, ready, building, running, exited, failed), status (the
// exit status of the program that ran last), frames (its presentations so
// far), problems (the number of errors and warnings listed).
import { EditorView, basicSetup } from 'codemirror';
import { cpp } from '@codemirror/lang-cpp';
import { keymap } from '@codemirror/view';
import { Annotation, Prec, Transaction } from '@codemirror/state';

const $ = (id) => document.getElementById(id);
const body = document.body;
const canvas = $('canvas');
const context = canvas.getContext('2d');
const outputPane = $('output');
const statusLine = $('status');
const problemList = $('problems');
const storageKey = 'pixo-playground-source';
const outputLimit = 200000; // characters kept in the output pane

function setState(state) {
    body.dataset.state = state;
    $('run').disabled = state === 'loading';
    $('stop').disabled = state !== 'running' && state !== 'building';
}

function say(text) {
    statusLine.textContent = text;
}

// --- output ------------------------------------------------------------------
let outputText = '';
function output(text) {
    outputText += text;
    if (outputText.length > outputLimit)
        outputText = '[... earlier output left out ...]\n' + outputText.slice(outputText.length - outputLimit);
    outputPane.textContent = outputText;
    outputPane.scrollTop = outputPane.scrollHeight;
}

// --- the editor ----------------------------------------------------------------
// The editor's program is kept in the browser (localStorage) as the user
// writes it. A program that came from a link or ?src= is only looked at
// until it is changed: the one kept stays what the user last wrote.
let saveTimer = null;
const notSaved = Annotation.define(); // on the edit that shows a program from a link
const editor = new EditorView({
    parent: $('editor'),
    doc: '',
    extensions: [
        Prec.highest(keymap.of([{ key: 'Mod-Enter', run: () => { run(); return true; } }])),
        basicSetup,
        cpp(),
        EditorView.lineWrapping,
        EditorView.updateListener.of((u) => {
            if (u.selectionSet || u.docChanged) {
                const head = u.state.selection.main.head;
                const line = u.state.doc.lineAt(head);
                body.dataset.cursor = `${line.number}:${head - line.from + 1}`;
            }
            if (!u.docChanged) return;
            body.dataset.source = source();
            if (u.transactions.some((tr) => tr.annotation(notSaved))) return;
            clearTimeout(saveTimer);
            saveTimer = setTimeout(store, 300);
        }),
    ],
});

function source() {
    return editor.state.doc.toString();
}

// Replaces the source as one edit, so that Ctrl+Z brings the old one back;
// saved unless save is false (a program from a link). The first program
// the page shows is no edit to undo: Ctrl+Z would empty the editor, and
// that would be saved over the user's program.
function setSource(text, save = true, first = false) {
    const annotations = [];
    if (!save) annotations.push(notSaved.of(true));
    if (first) annotations.push(Transaction.addToHistory.of(false));
    editor.dispatch({ changes: { from: 0, to: editor.state.doc.length, insert: text }, annotations });
    body.dataset.source = source();
    if (save) store();
}

function store() {
    body.dataset.source = source();
    try {
        localStorage.setItem(storageKey, body.dataset.source);
    } catch (e) {
        // Storage may be full or refused; the source stays in the editor.
    }
}

// The editor's position of a compiler's line and column (columns count
// UTF-8 bytes).
function positionOf(line, column) {
    const doc = editor.state.doc;
    const l = doc.line(Math.min(Math.max(line, 1), doc.lines));
    const bytes = new TextEncoder().encode(l.text);
    const prefix = new TextDecoder().decode(bytes.slice(0, Math.max(column - 1, 0)));
    return l.from + Math.min(prefix.length, l.length);
}

function showProblems(entries) {
    problemList.textContent = '';
    body.dataset.problems = String(entries.length);
    for (const d of entries) {
        const li = document.createElement('li');
        li.className = d.severity;
        const where = d.line ? `${d.line}:${d.column}: ` : '';
        li.textContent = `${where}${d.severity}: ${d.message}`;
        if (d.hint && d.hint !== d.message) {
            const hint = document.createElement('div');
            hint.className = 'hint';
            hint.textContent = d.hint;
            li.appendChild(hint);
        }
        if (d.line) {
            li.tabIndex = 0;
            const go = () => {
                const pos = positionOf(d.line, d.column);
                editor.dispatch({ selection: { anchor: pos }, scrollIntoView: true });
                editor.focus();
            };
            li.addEventListener('click', go);
            li.addEventListener('keydown', (e) => { if (e.key === 'Enter') go(); });
        }
        problemList.appendChild(li);
    }
}

// --- the compiler --------------------------------------------------------------
const compiler = new Worker(new URL('./compiler-worker.js', import.meta.url), { type: 'module' });
let compilerReady = false;
let compilerBroken = null; // why the compiler could not be loaded
let building = null; // the request being built: {id}
let waiting = null;  // the latest request that came meanwhile
let requests = 0;

compiler.onmessage = (e) => {
    const m = e.data;
    switch (m.type) {
    case 'progress': {
        const pct = m.total ? Math.floor(100 * m.done / m.total) : 0;
        const mb = (n) => (n / 1048576).toFixed(0);
        $('progress').textContent = m.total > 1 ? `${m.text}: ${pct} % (${mb(m.done)} of ${mb(m.total)} MB)` : m.text + '...';
        break;
    }
    case 'ready':
        compilerReady = true;
        $('progress').textContent = '';
        $('progress').hidden = true;
        if (body.dataset.state === 'loading') setState('ready');
        if (waiting) buildNext();
        break;
    case 'broken':
        compilerBroken = m.text;
        $('progress').textContent = 'The compiler could not be loaded: ' + m.text;
        waiting = null;
        setState('failed');
        break;
    case 'built':
    case 'failed':
        builtOrFailed(m);
        break;
    }
};

function buildNext() {
    if (!compilerReady || building || !waiting) return;
    building = waiting;
    waiting = null;
    setState('building');
    say('Building...');
    compiler.postMessage({ type: 'build', id: building.id, source: building.source });
}

function builtOrFailed(m) {
    const request = building;
    building = null;
    if (waiting) {
        // A later Run replaces this one.
        buildNext();
        return;
    }
    if (!request || request.id !== m.id || request.cancelled) {
        if (request && request.cancelled) finish({ status: '', reason: 'The build was stopped.' }, 'exited');
        return;
    }
    showProblems(m.diagnostics);
    if (m.type === 'failed') {
        output(m.log);
        say(m.diagnostics.some((d) => d.severity === 'error')
            ? 'The program did not build: its errors are listed under the editor.'
            : 'The program did not build.');
        body.dataset.status = '';
        setState('failed');
        return;
    }
    if (m.log.trim()) output(m.log);
    start(m.module);
}

// --- running -----------------------------------------------------------------
let program = null; // {worker, ended}
let fonts = null;   // [{path, bytes}]
let extraFiles = []; // [{name, bytes}]: the example's and the file input's
let script = null;   // {name, bytes}: the script of input, when one is chosen
let frames = 0;

async function loadFonts() {
    if (fonts) return fonts;
    const list = await (await fetch(new URL('./fonts/fonts.json', import.meta.url))).json();
    fonts = await Promise.all(list.map(async (f) => ({
        path: f.path,
        bytes: new Uint8Array(await (await fetch(new URL('./fonts/' + f.file, import.meta.url))).arrayBuffer()),
    })));
    return fonts;
}

function stopProgram() {
    if (!program) return;
    program.worker.terminate();
    program = null;
    detachInput();
}

function finish(result, state) {
    const status = result.status;
    body.dataset.status = String(status);
    const text = status === '' ? result.reason
        : `The program ended with status ${status}.` + (result.reason ? ' ' + result.reason : '');
    say(text);
    setState(state);
    editor.focus();
}

async function start(module) {
    stopProgram();
    frames = 0;
    body.dataset.frames = '0';
    const worker = new Worker(new URL('./program-worker.js', import.meta.url), { type: 'module' });
    const me = { worker, ended: false };
    program = me;
    worker.onmessage = (e) => {
        if (program !== me) return;
        onProgramMessage(e.data);
    };
    worker.onerror = (e) => {
        if (program !== me) return;
        stopProgram();
        finish({ status: '', reason: 'The program could not be run: ' + e.message }, 'failed');
    };
    const files = script ? [...extraFiles, script] : extraFiles;
    const env = script ? ['PIXO_SCRIPT=' + script.name] : [];
    // A student's mistakes speak here: a step the layer refuses or cuts
    // short says so on the output (PIXO_WARNINGS), unless the address asks
    // for the desktop's silence with ?warnings=0.
    if (new URLSearchParams(location.search).get('warnings') !== '0') env.push('PIXO_WARNINGS=1');
    worker.postMessage({ type: 'start', module, fonts: await loadFonts(), files, args: [], env });
    if (program !== me) return;
    setState('running');
    say('Running. Stop (or Escape, if the program takes it) ends it.');
    attachInput();
    canvas.focus();
}

function onProgramMessage(m) {
    switch (m.type) {
    case 'window':
        canvas.width = m.w;
        canvas.height = m.h;
        canvas.hidden = false;
        break;
    case 'frame':
        for (const r of m.rects) context.putImageData(new ImageData(r.data, r.w, r.h), r.x, r.y);
        frames += m.presents;
        body.dataset.frames = String(frames);
        break;
    case 'output':
        output(m.text);
        break;
    case 'title':
        document.title = m.text + ' - pixo playground';
        break;
    case 'cursor':
        canvas.style.cursor = m.shown ? '' : 'none';
        break;
    case 'files':
        for (const f of m.files) offerDownload(f.name, f.bytes);
        break;
    case 'unsupported':
        stopProgram();
        finish({ status: '', reason: `This browser cannot run the program: it lacks ${m.what}; a current Chrome, Edge or other Chromium-based browser has it.` }, 'failed');
        break;
    case 'exit':
        stopProgram();
        finish(m, 'exited');
        break;
    }
}

const downloadUrls = new Map();
function offerDownload(name, bytes) {
    const list = $('downloads').querySelector('ul');
    if (downloadUrls.has(name)) URL.revokeObjectURL(downloadUrls.get(name).href);
    const url = URL.createObjectURL(new Blob([bytes]));
    let a = downloadUrls.get(name);
    if (!a) {
        const li = document.createElement('li');
        a = document.createElement('a');
        a.textContent = name;
        a.download = name.split('/').pop();
        li.appendChild(a);
        list.appendChild(li);
        downloadUrls.set(name, a);
    }
    a.href = url;
    $('downloads').hidden = false;
}

// What the program before left on the page: its window's picture, its
// title and cursor, the files it wrote (their links would be dead). A new
// Run starts from the page as it was loaded, whether or not the next
// program builds or opens a window.
const pageTitle = document.title;
const canvasSize = [canvas.width, canvas.height];
function clearProgramView() {
    [canvas.width, canvas.height] = canvasSize; // setting the size clears the canvas
    canvas.style.cursor = '';
    document.title = pageTitle;
    for (const a of downloadUrls.values()) URL.revokeObjectURL(a.href);
    downloadUrls.clear();
    $('downloads').hidden = true;
    $('downloads').querySelector('ul').textContent = '';
}

function run() {
    if (compilerBroken) {
        say('The compiler could not be loaded (' + compilerBroken + '); reload the page to try again.');
        return;
    }
    if (body.dataset.state === 'loading' && !compilerReady) {
        waiting = { id: ++requests, source: source() };
        say('The program builds once the compiler is loaded.');
        return;
    }
    stopProgram();
    // What the page shows is the latest request's from here on.
    body.dataset.frames = '0';
    body.dataset.status = '';
    outputText = '';
    outputPane.textContent = '';
    clearProgramView();
    if (building) building.cancelled = true;
    waiting = { id: ++requests, source: source() };
    setState('building');
    say('Building...');
    buildNext();
}

// Stop: the program's input ends, as when its window is closed; one that
// does not end within half a second (it never reads its input) is ended.
function stop() {
    if (building) {
        building.cancelled = true;
        waiting = null;
        return;
    }
    if (!program) return;
    const me = program;
    me.worker.postMessage({ type: 'quit' });
    setTimeout(() => {
        if (program !== me) return;
        stopProgram();
        finish({ status: '', reason: 'The program was stopped.' }, 'exited');
    }, 500);
}

// --- input ------------------------------------------------------------------
// The canvas's keys, clicks and motions, turned into what the program's
// SDL subset takes, as the pixo pages do: a character with its key symbol,
// or a named key; a release anywhere of a button pressed on the canvas.
let held = 0;
// The keys down on the canvas, by their code, with what their press sent:
// when the canvas loses the focus they are released, as SDL releases the
// keys held when its window loses the keyboard (their own releases then go
// elsewhere, and the program would see them held for ever).
const keysDown = new Map();
function send(m) {
    if (program) program.worker.postMessage(m);
}
function pos(e) {
    const r = canvas.getBoundingClientRect();
    const sx = canvas.width / (canvas.clientWidth || canvas.width), sy = canvas.height / (canvas.clientHeight || canvas.height);
    return [Math.floor((e.clientX - r.left - canvas.clientLeft) * sx), Math.floor((e.clientY - r.top - canvas.clientTop) * sy)];
}
function key(down) {
    return (e) => {
        if (e.repeat) {
            e.preventDefault();
            return;
        }
        let k = e.key, cp = 0, sym = 0, name = '';
        if (k && k.length === String.fromCodePoint(k.codePointAt(0)).length) {
            cp = k.codePointAt(0);
            const lower = k.toLowerCase().codePointAt(0);
            sym = lower < 256 ? lower : 0;
        } else if (/^(Shift|Control|Alt|Meta)/.test(e.code)) {
            name = e.code;
        } else {
            name = k || '';
        }
        const m = { type: 'key', down, cp, sym, name };
        if (down) keysDown.set(e.code, m);
        else keysDown.delete(e.code);
        send(m);
        if (!e.ctrlKey && !e.metaKey) e.preventDefault();
    };
}
const listeners = [
    [canvas, 'keydown', key(true)],
    [canvas, 'keyup', key(false)],
    [canvas, 'mousedown', (e) => {
        held |= 1 << e.button;
        canvas.focus();
        const [x, y] = pos(e);
        send({ type: 'mouse', kind: 1, button: e.button, x, y });
        e.preventDefault();
    }],
    [window, 'mouseup', (e) => {
        if (!(held & (1 << e.button))) return;
        held &= ~(1 << e.button);
        const [x, y] = pos(e);
        send({ type: 'mouse', kind: 2, button: e.button, x, y });
    }],
    [window, 'mousemove', (e) => {
        if (!held && e.target !== canvas) return;
        const [x, y] = pos(e);
        send({ type: 'mouse', kind: 0, button: 0, x, y });
    }],
    [canvas, 'wheel', (e) => {
        if (!e.deltaY) return;
        const [x, y] = pos(e);
        send({ type: 'mouse', kind: 3, button: e.deltaY < 0 ? 4 : 5, x, y });
        e.preventDefault();
    }],
    [canvas, 'contextmenu', (e) => e.preventDefault()],
    [canvas, 'blur', () => {
        for (const m of keysDown.values()) send({ ...m, down: false });
        keysDown.clear();
    }],
];
function attachInput() {
    for (const [target, type, f] of listeners) target.addEventListener(type, f, { passive: false });
}
function detachInput() {
    held = 0;
    keysDown.clear();
    for (const [target, type, f] of listeners) target.removeEventListener(type, f);
}

// --- sharing -------------------------------------------------------------------
// A link carries the source in its fragment, deflated and in base64url, so
// that it never reaches a server.
async function deflate(text) {
    const stream = new Blob([new TextEncoder().encode(text)]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

async function inflate(code) {
    const binary = atob(code.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return new TextDecoder('utf-8', { fatal: true }).decode(await new Response(stream).arrayBuffer());
}

// A source file's text: UTF-8, or else the Central European code page
// (Windows-1250, whose letters are those of Latin-1 too where both have
// them), as an older file a student has may be; null for a file with NUL
// bytes, which is no source (a program, a picture).
function sourceText(bytes) {
    if (bytes.includes(0)) return null;
    try {
        return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes), utf8: true };
    } catch (e) {
        return { text: new TextDecoder('windows-1250').decode(bytes), utf8: false };
    }
}

// Chromium opens no link longer than 2 MB, and other browsers and the
// places a link is sent through (mail, chats) take less: past this many
// characters Share makes no link.
const shareLimit = 1000000;

async function share() {
    const code = await deflate(source());
    const link = location.href.replace(/#.*$/, '') + '#code=' + code;
    if (link.length > shareLimit) {
        // A link made before is of an older program.
        if (location.hash.startsWith('#code=')) history.replaceState(null, '', location.href.replace(/#.*$/, ''));
        $('share-link').value = '';
        $('share-link').hidden = true;
        say(`This program is too long to share as a link (its link would have ${link.length.toLocaleString('en')} characters;`
            + ` a link may have at most ${shareLimit.toLocaleString('en')}): save it as a file and send the file instead,`
            + ' which Open puts back in the editor.');
        return;
    }
    history.replaceState(null, '', '#code=' + code);
    $('share-link').value = link;
    $('share-link').hidden = false;
    $('share-link').select();
    try {
        await navigator.clipboard.writeText(link);
        say('The link to this program is in the address bar and copied.');
    } catch (e) {
        say('The link to this program is in the address bar.');
    }
}

// --- examples --------------------------------------------------------------------
let examples = [];

// A new program in the editor: the files and the script chosen for the one
// before are dropped.
function newProgram(files) {
    extraFiles = files;
    script = null;
    $('files').value = '';
    $('script').value = '';
}

async function loadExample(entry, first = false) {
    const text = await (await fetch(new URL('./examples/' + entry.source, import.meta.url))).text();
    newProgram(await Promise.all((entry.files || []).map(async (f) => ({
        name: f.name,
        bytes: new Uint8Array(await (await fetch(new URL(f.url, import.meta.url))).arrayBuffer()),
    }))));
    setSource(text, true, first);
}

async function initExamples() {
    examples = await (await fetch(new URL('./examples/examples.json', import.meta.url))).json();
    const menu = $('examples');
    for (const [i, ex] of examples.entries()) {
        const option = document.createElement('option');
        option.value = String(i);
        option.textContent = ex.title;
        menu.appendChild(option);
    }
    menu.addEventListener('change', async () => {
        const entry = examples[Number(menu.value)];
        menu.value = '';
        if (!entry) return;
        await loadExample(entry);
        say(`Loaded ${entry.title}; Ctrl+Z in the editor brings back what was there.`);
        editor.focus();
    });
}

// --- start --------------------------------------------------------------------------
async function initialSource() {
    const hash = new URLSearchParams(location.hash.slice(1));
    const params = new URLSearchParams(location.search);
    const stored = (() => {
        try {
            return localStorage.getItem(storageKey);
        } catch (e) {
            return null;
        }
    })();
    if (hash.has('code')) {
        try {
            return { text: await inflate(hash.get('code')), linked: true, stored };
        } catch (e) {
            return { text: stored, note: 'The link\'s program could not be read (the link is damaged or cut short); the program you had before is shown instead.' };
        }
    }
    if (params.has('src')) {
        const url = new URL(params.get('src'), location.href);
        if (url.origin !== location.origin)
            return { text: stored, note: 'Only a source file from this site can be loaded with ?src=.' };
        const response = await fetch(url).catch(() => null);
        if (!response || !response.ok)
            return { text: stored, note: `${params.get('src')} could not be loaded.` };
        // A file that is not text (a font, a picture) would fill the editor
        // with its bytes; the site's own sources are UTF-8.
        const decoded = sourceText(new Uint8Array(await response.arrayBuffer()));
        if (!decoded || !decoded.utf8)
            return { text: stored, note: `${params.get('src')} is not a text file (it holds NUL bytes or is not UTF-8), so it was not loaded; the editor keeps the program it had.` };
        return { text: decoded.text, linked: true, stored };
    }
    return { text: stored };
}

$('run').addEventListener('click', () => run());
$('stop').addEventListener('click', () => stop());
$('share').addEventListener('click', () => share());
$('files').addEventListener('change', async (e) => {
    const chosen = Array.from(e.target.files);
    extraFiles = await Promise.all(chosen.map(async (f) => ({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) })));
    if (body.dataset.state !== 'loading') run();
});
// Open takes a source file as a student has it (sourceText); one over
// 16 MB is no hand-written one and is refused, as one with NUL bytes is,
// and the editor keeps its program.
const openLimit = 16 << 20;
$('open').addEventListener('change', async (e) => {
    const f = e.target.files[0];
    if (!f) return;
    e.target.value = '';
    if (f.size > openLimit) {
        say(`${f.name} is ${(f.size / (1 << 20)).toFixed(0)} MB, more than a source file can be here (16 MB), so it was not opened; the editor keeps its program.`);
        return;
    }
    const decoded = sourceText(new Uint8Array(await f.arrayBuffer()));
    if (!decoded) {
        say(`${f.name} is not a text file (it holds NUL bytes), so it was not opened; the editor keeps its program.`);
        return;
    }
    const how = decoded.utf8 ? '' : ' It is not UTF-8, so it was read as Windows-1250 (Central European); check its accented letters.';
    newProgram([]);
    setSource(decoded.text);
    say(`Opened ${f.name}; Ctrl+Z in the editor brings back what was there.${how}`);
    editor.focus();
});
$('script').addEventListener('change', async (e) => {
    const f = e.target.files[0];
    script = f ? { name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) } : null;
    if (body.dataset.state !== 'loading') run();
});
window.addEventListener('keydown', (e) => {
    if ((e.ctrlKey || e.metaKey) && e.key === 'Enter' && e.target !== canvas) {
        e.preventDefault();
        run();
    }
});

setState('loading');
$('progress').textContent = 'Loading the compiler...';
(async () => {
    await initExamples();
    const first = await initialSource();
    if (first.text == null) {
        const entry = examples.find((ex) => ex.name === 'game') || examples[0];
        if (entry) await loadExample(entry, true);
    } else {
        setSource(first.text, !first.linked, true);
    }
    if (first.note) say(first.note);
    else if (first.linked && first.stored != null && first.stored !== first.text)
        say('This program is the link\'s; the one you had stays saved in this browser until you change this one.');
    editor.focus();
})();
