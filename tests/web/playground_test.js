// The playground in headless Chromium: programs loaded by ?src= or from the
// examples' menu are built in the page and run there; their pictures,
// output and statuses, the errors listed at their lines, sharing, Stop, and
// what a student can get wrong.
// Usage: node playground_test.js SITE-DIR
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {pageTests, state, ended, framesAtLeast, pixelAt: at, shown, escapeEnds, typedKeys, typeKeys} = require('./harness');
const {examples} = require('./example_answers');
const {desktop, scripts, desktopShots, offeredShots, assertSameShots} = require('./shots');

const [site] = process.argv.slice(2);
const openPage = pageTests(site);
const sources = 'tests/playground'; // this folder's programs, in the site

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The playground, once its compiler is loaded (the first visit downloads it;
// later ones take it from the browser's cache).
async function playground(query = '') {
    const page = await openPage('playground.html' + query);
    await page.waitForFunction(() => document.body.dataset.state !== 'loading', {timeout: 240000, polling: 100});
    return page;
}

// One page for the tests that need no address of their own, as a student
// keeps one open: the compiler is loaded and warmed once. A program still
// running from an earlier test is stopped first.
let shared = null;
async function sharedPlayground() {
    if (!shared) shared = await playground();
    // A tab in the background is slowed down, and may be frozen, by the
    // browser.
    await shared.bringToFront();
    if (['running', 'building'].includes(await shared.evaluate(() => document.body.dataset.state))) {
        await shared.click('#stop');
        await ended(shared, 300000);
    }
    return shared;
}

// Puts a program in the editor, as Open does: one of this folder's, or the
// file at a path.
async function openSource(page, file) {
    const full = path.isAbsolute(file) ? file : path.join(__dirname, 'playground', file);
    await (await page.$('#open')).uploadFile(full);
    const text = fs.readFileSync(full, 'utf8');
    await page.waitForFunction((t) => document.body.dataset.source === t, {}, text);
}

// Puts a source given as text in the editor, as Open does.
async function openText(page, text, name = 'program.cpp') {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pixo-open-'));
    try {
        fs.writeFileSync(path.join(dir, name), text);
        await openSource(page, path.join(dir, name));
    } finally {
        fs.rmSync(dir, {recursive: true, force: true});
    }
}

// The fragment of a share link to a source, as Share makes it.
const linkTo = (text) => '#code=' + zlib.deflateRawSync(Buffer.from(text)).toString('base64url');

// A program from the examples' menu, by the start of its entry.
async function chooseExample(page, option) {
    await page.select('#examples', await page.$eval('#examples', (sel, o) =>
        Array.from(sel.options).find((op) => op.textContent.startsWith(o)).value, option));
    await page.waitForFunction(() => (document.body.dataset.source || '').includes('graphics'));
}

// Runs what the editor holds; resolves once the program runs (or the build
// failed).
async function run(page) {
    await page.click('#run');
    // A build waits for the one before it, and for a precompiled header the
    // compiler makes after a program with new include lines has built.
    await page.waitForFunction(() => ['running', 'exited', 'failed'].includes(document.body.dataset.state),
        {timeout: 300000, polling: 50});
    return state(page);
}

test('a program loaded by ?src= runs: its picture, its output, Escape, its status', async () => {
    const page = await playground(`?src=${sources}/hello.cpp`);
    const s = await run(page);
    assert.strictEqual(s.state, 'running', s.output);
    await framesAtLeast(page, 1);
    const picture = await shown(page);
    assert.deepStrictEqual([picture.w, picture.h], [64, 48]);
    assert.strictEqual(at(picture, 1, 1), 0x0ac81e, 'the green box');
    // "H" of the built-in font: its left stem in column 9 from row 21 to 29.
    assert.strictEqual(at(picture, 9, 25), 0xffffff, 'the built-in font\'s H');
    await page.waitForFunction(() => /hello from the playground/.test(document.getElementById('output').textContent));
    const focused = await page.evaluate(() => document.activeElement.id);
    assert.strictEqual(focused, 'canvas', 'keys go to the program while it runs');
    await page.keyboard.press('Escape');
    const end = await ended(page);
    assert.strictEqual(end.state, 'exited');
    assert.strictEqual(end.status, '3');
    assert.match(await page.$eval('#status', (e) => e.textContent), /The program ended with status 3\./);
    assert.ok(await page.evaluate(() => document.activeElement.closest('.cm-editor') !== null),
        'the editor has the keys again');
    // The cheatsheet the page links to is the site's, and lists the steps.
    const sheet = await page.$eval('#cheatsheet', async (a) => {
        const r = await fetch(a.href);
        return {same: new URL(a.href).origin === location.origin, ok: r.ok, text: await r.text()};
    });
    assert.ok(sheet.same && sheet.ok, 'the cheatsheet is served by the site');
    assert.match(sheet.text, /move_to/);
    assert.deepStrictEqual(page.problems, []);
    await page.close();
});

test('keys reach the program with the desktop\'s codes', async () => {
    const page = await sharedPlayground();
    await openSource(page, path.join(__dirname, '..', 'e2e', 'key_probe.cpp'));
    assert.strictEqual((await run(page)).state, 'running');
    await framesAtLeast(page, 1);
    await typeKeys(page);
    const end = await ended(page);
    assert.strictEqual(end.status, '0');
    assert.deepStrictEqual(end.output.trim().split('\n').map(Number), typedKeys.map(([, code]) => code));
});

// SDL releases the keys held when its window loses the keyboard; a key
// whose release goes elsewhere would otherwise stay held for the program.
test('a key held when the canvas loses the focus is released', async () => {
    const page = await sharedPlayground();
    await openSource(page, 'key_events.cpp');
    assert.strictEqual((await run(page)).state, 'running');
    await framesAtLeast(page, 1);
    await page.keyboard.down('ArrowLeft');
    await page.click('.cm-content');
    await page.keyboard.up('ArrowLeft');
    await page.focus('#canvas');
    await page.keyboard.press('Escape');
    const end = await ended(page);
    assert.strictEqual(end.status, '0');
    assert.deepStrictEqual(end.output.trim().split('\n').map(Number), [0x10003, -0x10003, 27]);
});

test('an error is listed at its line and column; clicking it puts the cursor there', async () => {
    const page = await sharedPlayground();
    await openSource(page, 'errors.cpp');
    const s = await run(page);
    assert.strictEqual(s.state, 'failed');
    const listed = await page.$$eval('#problems li', (lis) => lis.map((li) => li.textContent));
    assert.ok(listed.some((l) => /^5:5: error: use of undeclared identifier 'undeclared_thing'/.test(l)), listed.join('\n'));
    assert.strictEqual(await page.evaluate(() => document.body.dataset.frames || '0'), '0', 'nothing ran');
    const item = await page.$$('#problems li');
    await item[listed.findIndex((l) => l.startsWith('5:5'))].click();
    await page.waitForFunction(() => document.body.dataset.cursor === '5:5');
});

test('past the compiler\'s error limit the list ends by saying it stopped there', async () => {
    const page = await sharedPlayground();
    const lines = Array.from({length: 150}, (_, i) => `    undeclared_${i} = ${i};`);
    await openText(page, ['int main() {', ...lines, '}'].join('\n') + '\n');
    assert.strictEqual((await run(page)).state, 'failed');
    const listed = await page.$$eval('#problems li', (lis) => lis.map((li) => li.textContent));
    assert.ok(listed.length >= 2, listed.join('\n'));
    assert.match(listed[0], /^2:5: error: use of undeclared identifier 'undeclared_0'/);
    assert.strictEqual(listed[listed.length - 1],
        `error: the compiler stopped after these ${listed.length - 1} errors; there may be more: mend these and build again to see the rest`);
});

test('an error inside a header is listed at the program\'s line that led there', async () => {
    const page = await sharedPlayground();
    await openSource(page, 'number_as_text.cpp');
    const s = await run(page);
    assert.strictEqual(s.state, 'failed');
    const listed = await page.$$eval('#problems li', (lis) => lis.map((li) => li.textContent));
    assert.ok(listed.some((l) => /^9:\d+: error: .*text\(std::to_string\(n\)\)/.test(l)), listed.join('\n'));
    const item = await page.$$('#problems li');
    await item[listed.findIndex((l) => l.startsWith('9:'))].click();
    await page.waitForFunction(() => /^9:/.test(document.body.dataset.cursor));
});

test('the compiler running out of stack on a long expression is one listed error, and the next program builds', async () => {
    const page = await sharedPlayground();
    await openText(page, 'int main() { int v = 0' + ' + 1'.repeat(2500) + '; return v & 255; }\n');
    const s = await run(page);
    assert.strictEqual(s.state, 'failed', s.output);
    const listed = await page.$$eval('#problems li', (lis) => lis.map((li) => li.textContent));
    assert.strictEqual(listed.length, 1, listed.join('\n'));
    assert.match(listed[0], /^error: the compiler ran out of stack on this program .*split the long expression or line/);
    assert.match(await page.$eval('#status', (e) => e.textContent), /its errors are listed/);
    await openText(page, 'int main() { return 3; }\n');
    const next = await run(page);
    assert.strictEqual((next.state === 'running' ? await ended(page) : next).status, '3');
});

test('a warning is listed and the program runs', async () => {
    const page = await sharedPlayground();
    await openSource(page, 'warns.cpp');
    assert.strictEqual((await run(page)).state, 'running');
    const listed = await page.$$eval('#problems li', (lis) => lis.map((li) => li.textContent));
    assert.ok(listed.some((l) => /^6:9: warning: unused variable 'unused'/.test(l)), listed.join('\n'));
    await escapeEnds(page);
});

test('a refused step says so on the output, unless the address has ?warnings=0', async () => {
    for (const [query, said] of [['', true], ['&warnings=0', false]]) {
        const page = await playground(`?src=${sources}/mistakes.cpp${query}`);
        assert.strictEqual((await run(page)).state, 'running');
        await page.waitForFunction(() => /drawn/.test(document.getElementById('output').textContent));
        const output = (await state(page)).output;
        assert.strictEqual(/pixo: move_to\(45, 5\) on the window refused/.test(output), said, output);
        await escapeEnds(page);
        await page.close();
    }
});

test('standard output and standard error are shown in the order they were written', async () => {
    const head = '#include <graphics>\n#include <cstdio>\n#include <iostream>\nusing namespace pixo;\n';
    for (const [name, body, expected] of [
        ['printf and fprintf(stderr) in turn',
            'int main() { for (int i = 0; i < 3; i++) { printf("out %d\\n", i); fflush(stdout); fprintf(stderr, "err %d\\n", i); } }',
            /^out 0\nerr 0\nout 1\nerr 1\nout 2\nerr 2\n$/],
        ['the layer\'s warning between two lines of std::cout',
            'int main() { gout.open(50, 50); std::cout << "before" << std::endl; gout << move_to(500, 500); std::cout << "after" << std::endl; }',
            /^before\npixo: move_to\(500, 500\) on the window refused[^\n]*\nafter\n$/],
    ]) {
        const page = await sharedPlayground();
        await openText(page, head + body + '\n');
        const s = await run(page);
        const end = s.state === 'running' ? await ended(page) : s;
        assert.strictEqual(end.status, '0', `${name}: ${end.output}`);
        assert.match(end.output, expected, name);
    }
});

// The linker never finds main missing (the C library refers to it weakly):
// such a program must be listed as an error, not run to stop at its start.
test('a program without main is listed as an error and not run; each form of main runs', async () => {
    const none = /^error: the program has no main function \(int main\(\) \{ \.\.\. \}\)$/;
    for (const [source, expected] of [
        ['int mian() { return 0; }', none],
        ['#include <graphics>\nint mian() { return 0; }', none],
        ['', none],
        ['const char* names = "__main_void __main_argc_argv main";\nint mian() { return names[0]; }', none],
        ['int main(int, char**, char**) { return 0; }', /^error: the program's main function has a form the playground cannot start/],
        ['int main() { return 4; }', '4'],
        ['int main(void) { return 5; }', '5'],
        ['int main(int argc, char** argv) { return argc + (argv[0] ? 5 : 0); }', '6'],
        ['#include <graphics>\nint main() { return 7; }', '7'],
    ]) {
        const page = await sharedPlayground();
        await openText(page, source + '\n');
        const s = await run(page);
        const end = s.state === 'running' ? await ended(page) : s;
        const listed = await page.$$eval('#problems li', (lis) => lis.map((li) => li.textContent));
        if (typeof expected === 'string') {
            assert.deepStrictEqual([end.state, end.status, listed], ['exited', expected, []], source);
        } else {
            assert.strictEqual(end.state, 'failed', `${source}: ${end.output}`);
            assert.strictEqual(end.frames || '0', '0', 'nothing ran');
            assert.strictEqual(listed.length, 1, `${source}: ${listed.join('\n')}`);
            assert.match(listed[0], expected, source);
        }
    }
});

test('what the target lacks is named in one sentence, not in the compiler\'s or linker\'s words', async () => {
    for (const [file, sentence] of [
        ['exceptions.cpp', /^\d+:\d+: error: .*Exceptions \(try, throw, catch\) are not available in the playground/],
        ['threads.cpp', /^error: Threads \(std::thread, std::async and the like\) are not available in the playground/],
    ]) {
        const page = await sharedPlayground();
        await openSource(page, file);
        assert.strictEqual((await run(page)).state, 'failed', file);
        const listed = await page.$$eval('#problems li', (lis) => lis.map((li) => li.textContent));
        assert.strictEqual(listed.length, 1, `${file}: one entry for all of its messages: ${listed.join('\n')}`);
        assert.match(listed[0], sentence);
    }
});

for (const [name, answers] of Object.entries(examples)) {
    test(`the ${name} example, from the menu, runs as on its own page`, async () => {
        const page = await sharedPlayground();
        await chooseExample(page, name + ':');
        assert.strictEqual((await run(page)).state, 'running');
        await framesAtLeast(page, 1);
        await answers(page);
        await escapeEnds(page);
    });
}

test('drone-reach from the menu runs on its map', async () => {
    const page = await sharedPlayground();
    await chooseExample(page, 'drone-reach on the lake map');
    assert.strictEqual((await run(page)).state, 'running');
    await framesAtLeast(page, 1);
    const picture = await shown(page);
    assert.deepStrictEqual([picture.w, picture.h], [400, 400], 'the lake map is 400 by 400');
    await escapeEnds(page);
});

test('Share puts the source in the link, and the link opens it again', async () => {
    const page = await playground(`?src=${sources}/hello.cpp`);
    await page.click('#share');
    await page.waitForFunction(() => location.hash.startsWith('#code='));
    const link = await page.evaluate(() => location.href.replace(/\?[^#]*/, ''));
    const original = await page.evaluate(() => document.body.dataset.source);
    const other = await openPage(link.slice(link.indexOf('playground.html')));
    await other.waitForFunction(() => document.body.dataset.state !== 'loading', {timeout: 240000});
    assert.strictEqual(await other.evaluate(() => document.body.dataset.source), original);
    assert.match(original, /hello from the playground/);
    await other.close();
    await page.close();
});

test('Share makes no link past 1,000,000 characters, and says to send the file instead', async () => {
    // Random base64 barely deflates: the link is about as long as the source.
    const source = (n) => '/*\n' + require('crypto').randomBytes(n * 3 / 4).toString('base64').replace(/(.{76})/g, '$1\n') + '\n*/\nint main() {}\n';
    const page = await playground();
    for (const [chars, shared] of [[700000, true], [1200000, false]]) {
        await openText(page, source(chars));
        await page.evaluate(() => { document.getElementById('status').textContent = ''; });
        await page.click('#share');
        await page.waitForFunction(() => document.getElementById('status').textContent !== '', {timeout: 60000});
        const r = await page.evaluate(() => ({status: document.getElementById('status').textContent, hash: location.hash,
            href: location.href.length, link: document.getElementById('share-link').hidden ? null : document.getElementById('share-link').value}));
        if (shared) {
            assert.match(r.status, /The link to this program is in the address bar/, `${chars} characters`);
            assert.ok(r.hash.startsWith('#code=') && r.href <= 1000000, `${chars} characters: a link of ${r.href}`);
            assert.strictEqual(r.link.length, r.href);
        } else {
            assert.match(r.status, /too long to share as a link .* at most 1,000,000\): save it as a file and send the file instead/, `${chars} characters`);
            assert.deepStrictEqual([r.hash, r.link], ['', null], 'no link, and not the one made before');
        }
    }
    await page.close();
});

test('a damaged link opens with a message and the last source kept', async () => {
    const before = await playground();
    await openSource(before, 'hello.cpp');
    await sleep(500); // stored
    await before.close();
    const page = await playground('#code=AAAA%%%not-deflate');
    assert.match(await page.$eval('#status', (e) => e.textContent), /link's program could not be read/);
    assert.match(await page.evaluate(() => document.body.dataset.source), /hello from the playground/);
    await page.close();
});

// Open: a source in UTF-8 as it is; an older one in the Central European
// code page read as such; a file with NUL bytes refused.
test('Open reads a Windows-1250 source as such and refuses a file with NUL bytes', async () => {
    const page = await sharedPlayground();
    await (await page.$('#open')).uploadFile(path.join(__dirname, 'playground', 'latin1.cpp'));
    await page.waitForFunction(() => /read as Windows-1250/.test(document.getElementById('status').textContent));
    const latin = await page.evaluate(() => document.body.dataset.source);
    assert.match(latin, /\/\/ Fran\u00e7ois saved this file/);
    await (await page.$('#open')).uploadFile(path.join(__dirname, 'playground', 'nul_byte.cpp'));
    await page.waitForFunction(() => /nul_byte\.cpp is not a text file/.test(document.getElementById('status').textContent));
    assert.strictEqual(await page.evaluate(() => document.body.dataset.source), latin, 'the editor keeps its program');
});

test('?src= naming a file that is not text is refused with a message, and the editor keeps its program', async () => {
    const before = await playground();
    await openSource(before, 'hello.cpp');
    await sleep(500); // stored
    await before.close();
    const had = fs.readFileSync(path.join(__dirname, 'playground', 'hello.cpp'), 'utf8');
    for (const file of ['DejaVuSans.ttf', `${sources}/latin1.cpp`, `${sources}/nul_byte.cpp`]) {
        const page = await playground(`?src=${file}`);
        assert.match(await page.$eval('#status', (e) => e.textContent), /is not a text file \(it holds NUL bytes or is not UTF-8\)/, file);
        assert.strictEqual(await page.evaluate(() => document.body.dataset.source), had, file);
        await page.close();
    }
});

// A classmate's link only looked at leaves the student's own program as it
// was; the link's program is kept once it is changed.
test('a program from a link or ?src= is not saved over the user\'s own until it is changed', async () => {
    const kept = () => playground().then(async (page) => {
        const text = await page.evaluate(() => document.body.dataset.source);
        await page.close();
        return text;
    });
    const mine = '// my homework\nint main() { return 0; }\n';
    const theirs = '// a classmate\'s program\nint main() { return 1; }\n';
    for (const [way, query, shows] of [
        ['a share link', linkTo(theirs), theirs],
        ['?src=', `?src=${sources}/hello.cpp`, fs.readFileSync(path.join(__dirname, 'playground', 'hello.cpp'), 'utf8')],
    ]) {
        const page = await playground();
        await openText(page, mine);
        await sleep(500); // past the editor's saving delay
        await page.close();
        const linked = await playground(query);
        assert.strictEqual(await linked.evaluate(() => document.body.dataset.source), shows, way);
        assert.match(await linked.$eval('#status', (e) => e.textContent), /the one you had stays saved/, way);
        // Showing it is no edit: Ctrl+Z has nothing to undo (an empty editor
        // would be saved).
        await linked.click('.cm-content');
        await linked.keyboard.down('Control');
        await linked.keyboard.press('z');
        await linked.keyboard.up('Control');
        await sleep(1000);
        assert.strictEqual(await linked.evaluate(() => document.body.dataset.source), shows, `${way}, after Ctrl+Z`);
        await linked.close();
        assert.strictEqual(await kept(), mine, `${way}: the user's program is still the one kept`);
    }
    // Changed, the link's program is the user's.
    const linked = await playground(linkTo(theirs));
    await linked.click('.cm-content');
    await linked.keyboard.down('Control');
    await linked.keyboard.press('End');
    await linked.keyboard.up('Control');
    await linked.keyboard.type('// changed\n');
    await sleep(1000);
    await linked.close();
    assert.strictEqual(await kept(), theirs + '// changed\n');
});

test('Stop ends a program that never reads its input, and Run again replaces a running one', async () => {
    const page = await sharedPlayground();
    await openSource(page, 'forever.cpp');
    assert.strictEqual((await run(page)).state, 'running');
    await page.click('#stop');
    const s = await ended(page, 5000);
    assert.strictEqual(s.state, 'exited');
    assert.match(await page.$eval('#status', (e) => e.textContent), /stopped/);
    // Run pressed again and again: one program, the latest.
    for (let i = 0; i < 20; ++i) await page.click('#run');
    await page.waitForFunction(() => document.body.dataset.state === 'running', {timeout: 300000});
    // Chromium lets a terminated worker run on for up to 2 s when it is in
    // an endless loop (as the program stopped above is) before ending it by
    // force, and the worker of the program just started is listed a moment
    // after the page says it runs; a worker still running after that never
    // leaves the list.
    await sleep(3000);
    let workers = page.workers().length;
    for (const t0 = Date.now(); workers > 2 && Date.now() - t0 < 10000; workers = page.workers().length) await sleep(100);
    assert.ok(workers <= 2, `one compiler and one program, not ${workers} workers`);
    await sleep(1000);
    workers = page.workers().length;
    assert.ok(workers <= 2, `still one compiler and one program, not ${workers} workers`);
    assert.strictEqual((await state(page)).state, 'running');
    await page.click('#stop');
    await ended(page, 5000);
});

// A new Run leaves nothing of the program before on the page: its picture,
// its title, the files it wrote (dead links once it is gone), whatever the
// next program does.
test('a new Run clears the picture, the title and the downloads of the program before', async () => {
    const head = '#include <graphics>\n#include <cstdio>\nusing namespace pixo;\n';
    const before = head + 'int main() { gout.open(100, 60); gout.set_title("Old game");' +
        ' gout << color(255, 0, 0) << move_to(0, 0) << box(100, 60) << refresh;' +
        ' FILE* f = std::fopen("out.txt", "w"); std::fputs("data", f); std::fclose(f); }\n';
    const view = (page) => page.evaluate(() => {
        const c = document.getElementById('canvas');
        return {size: `${c.width}x${c.height}`, pixel: Array.from(c.getContext('2d').getImageData(5, 5, 1, 1).data).join(','),
            title: document.title, downloads: document.querySelectorAll('#downloads li').length,
            shown: !document.getElementById('downloads').hidden};
    });
    const page = await sharedPlayground();
    // The canvas of playground.html, blank; the page's own title.
    const fresh = {size: '320x200', pixel: '0,0,0,0', title: 'pixo playground', downloads: 0, shown: false};
    for (const [name, next, state] of [
        ['opens no window', head + 'int main() { std::printf("I draw nothing\\n"); return 1; }\n', 'exited'],
        ['fails to open its window', head + 'int main() { return gout.open(100000, 5) ? 0 : 1; }\n', 'exited'],
        ['does not build', head + 'int main() { oops }\n', 'failed'],
    ]) {
        await openText(page, before);
        const first = await run(page);
        const done = first.state === 'running' ? await ended(page) : first;
        assert.strictEqual(done.status, '0', done.output);
        assert.deepStrictEqual(await view(page), {size: '100x60', pixel: '255,0,0,255', title: 'Old game - pixo playground', downloads: 1, shown: true},
            'the first program\'s picture, title and file');
        await openText(page, next);
        const s = await run(page);
        const end = s.state === 'running' ? await ended(page) : s;
        assert.strictEqual(end.state, state, `${name}: ${end.output}`);
        assert.deepStrictEqual(await view(page), fresh, `a program that ${name}: the page as it was loaded`);
    }
});

test('a program that allocates without limit ends with a message, and the page lives on', async () => {
    const page = await sharedPlayground();
    await openSource(page, 'hungry.cpp');
    assert.strictEqual((await run(page)).state, 'running');
    const s = await ended(page, 300000);
    assert.strictEqual(s.status, '134');
    assert.match(await page.$eval('#status', (e) => e.textContent), /ran out of memory/);
    assert.match(s.output, /pixo: out of memory/);
    await openSource(page, 'hello.cpp');
    assert.strictEqual((await run(page)).state, 'running', 'the next program runs');
    await framesAtLeast(page, 1);
});

test('exit statuses are the desktop\'s: exit(256) is 0, exit(-1) 255, abort() 134', async () => {
    const page = await sharedPlayground();
    await openSource(page, 'statuses.cpp');
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pixo-status-'));
    try {
        for (const [given, status] of [[9, '9'], [256, '0'], [-1, '255'], [-6, '134']]) {
            // A folder each: a file input takes the same path twice for no change.
            fs.mkdirSync(path.join(dir, String(given)));
            const file = path.join(dir, String(given), 'status.txt');
            fs.writeFileSync(file, String(given));
            const input = await page.$('#files');
            await page.evaluate(() => { document.body.dataset.state = 'chosen'; });
            await input.uploadFile(file);
            const s = await ended(page, 300000);
            assert.strictEqual(s.status, status, `exit(${given})`);
        }
    } finally {
        fs.rmSync(dir, {recursive: true, force: true});
    }
});

test('a 1 MB source builds, or the page says why', async () => {
    const lines = ['#include <graphics>', 'int table[] = {'];
    while (lines.join('\n').length < (1 << 20)) lines.push('    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,');
    lines.push('};', 'int main() { return table[1] == 2 ? 0 : 1; }');
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pixo-big-'));
    const big = path.join(dir, 'big.cpp');
    fs.writeFileSync(big, lines.join('\n') + '\n');
    const page = await sharedPlayground();
    try {
        await openSource(page, big);
    } finally {
        fs.rmSync(dir, {recursive: true, force: true});
    }
    const s = await run(page);
    const end = s.state === 'failed' ? s : await ended(page, 300000);
    if (end.state === 'failed') assert.match(await page.$eval('#status', (e) => e.textContent), /did not build/);
    else assert.strictEqual(end.status, '0');
});

// The same-pixels table: each program, built in the page and on the desktop,
// run under the same script; every shot the same to the pixel.
const sameAsDesktop = [
    ...Object.keys(examples).map((name) => ({name, option: name + ':', program: `examples/${name}`, files: []})),
    {name: 'drone-reach', option: 'drone-reach on the lake map', program: 'drone-reach',
        files: [path.join(__dirname, '..', '..', 'maps', 'lake', 'terkep.txt')]},
];
for (const row of sameAsDesktop) {
    test(`same pixels: ${row.name} in the playground and on the desktop, under the same script`, async () => {
        assert.ok(desktop && fs.existsSync(path.join(desktop, row.program)),
            `the desktop build's ${row.program} (PIXO_DESKTOP_BUILD=${desktop}) is needed`);
        const script = path.join(scripts, `${row.name}.txt`);
        const expected = desktopShots(path.join(desktop, row.program), script, row.files);
        assert.ok(Object.keys(expected).length >= 2, 'the desktop took the script\'s shots');

        const page = await sharedPlayground();
        await chooseExample(page, row.option);
        await (await page.$('#script')).uploadFile(script);
        const end = await ended(page, 300000);
        assert.strictEqual(end.status, '0', end.output);
        assertSameShots(await offeredShots(page, Object.keys(expected).length), expected);
    });
}
