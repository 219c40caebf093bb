// End-to-end tests of the pages in headless Chromium: the pictures are read
// back from screenshots and compared with what the rules give for each map,
// computed from the map file alone by the tests' oracle (pictures.js).
// Usage: node pages_test.js SITE-DIR SOURCE-DIR
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {pageTests, state, ended, framesAtLeast, programsListening, shown, press, escapeEnds, typedKeys, typeKeys} =
    require('./harness');
const {desktop, scripts, desktopShots, offeredShots, assertSameShots} = require('./shots');
const {parseMap, render, afterPress, decode, assertPicture, deepCells} = require('./pictures');

const [site, source] = process.argv.slice(2);
const openPage = pageTests(site);

async function started(pagePath) {
    const page = await openPage(pagePath);
    await framesAtLeast(page, 1);
    return page;
}

const mapText = (name) => fs.readFileSync(path.join(source, 'maps', name, 'terkep.txt'), 'utf8');
const docsPicture = (name) => decode(fs.readFileSync(path.join(source, 'docs', name))).px;

function shallowCell(m) {
    for (let x = 0; x < m.w; ++x)
        for (let y = 0; y < m.h; ++y)
            if (m.d(x, y) >= -9) return [x, y];
    return null;
}

for (const name of ['lake', 'coast', 'worked-example']) {
    test(`the ${name} map, its launches and a refusal`, async () => {
        const m = parseMap(mapText(name));
        const page = await started(`drone-reach.html?map=${name}`);
        assert.strictEqual(await page.$eval('#map', (e) => e.value), name);
        assertPicture(await shown(page), m, render(m), `${name} map`);
        for (const [x, y] of deepCells(m, 3))
            assertPicture(await press(page, x, y), m, afterPress(m, x, y), `${name} launch at (${x}, ${y})`);
        const shallow = shallowCell(m);
        if (shallow && m.w > 80 && m.h >= 33) {
            assertPicture(await press(page, ...shallow), m, afterPress(m, ...shallow), `${name} refusal`);
        } else if (shallow) {
            // Too small for the message: the press changes nothing.
            const box = await (await page.$('#canvas')).boundingBox();
            await page.mouse.click(box.x + shallow[0] + 0.5, box.y + shallow[1] + 0.5);
            await new Promise((r) => setTimeout(r, 300));
            assertPicture(await shown(page), m, render(m), `${name} refused press`);
        }
        await escapeEnds(page);
    });
}

test('the lake map, a launch at (345, 260) and a refusal show the desktop pictures', async () => {
    const m = parseMap(mapText('lake'));
    const page = await started('drone-reach.html?map=lake');
    assertPicture(await shown(page), m, docsPicture('map.png'), 'map');
    assertPicture(await press(page, 345, 260), m, docsPicture('launch.png'), 'launch');
    assertPicture(await press(page, 10, 10), m, docsPicture('refused.png'), 'refusal');
    await escapeEnds(page);
});

function tempMap(text) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pixo-web-'));
    const file = path.join(dir, 'terkep.txt');
    fs.writeFileSync(file, text);
    return file;
}

async function upload(page, text) {
    // The page's state changes once the upload's request runs: the marker
    // tells that from what the earlier program left, however quickly the
    // new one starts (or ends) afterwards.
    await page.evaluate(() => { document.body.dataset.state = 'uploading'; });
    await (await page.$('#upload')).uploadFile(tempMap(text));
    await page.waitForFunction(() => document.body.dataset.state !== 'uploading', {polling: 20});
}

test('a map from the file input', async () => {
    const w = 150, h = 90;
    const cells = [];
    for (let x = 0; x < w; ++x)
        for (let y = 0; y < h; ++y) cells.push((x * 7 + y * 3) % 60 - 40);
    const text = `${w} ${h}\n${cells.join(' ')}\n`;
    const m = parseMap(text);
    const page = await started('drone-reach.html?map=worked-example');
    await upload(page, text);
    await framesAtLeast(page, 1);
    assertPicture(await shown(page), m, render(m), 'uploaded map');
    const [x, y] = deepCells(m, 1)[0];
    assertPicture(await press(page, x, y), m, afterPress(m, x, y), 'launch on the uploaded map');
    await escapeEnds(page);
});

test('bad maps end with the program\'s message and status 1', async () => {
    const size = (w, h) => `terkep.txt: unsupported map size ${w} x ${h} (width and height must be 1 to 16383)`;
    const cases = [
        ['0 5\n', size(0, 5)],
        ['abc', size(0, 400)],
        ['-400 -400', size(-400, -400)],
        // More than wasm memory holds (the grid fits, the window does not):
        // the program's message, not a hung page.
        ['16383 16383', 'drone-reach: not enough memory for the 16383 x 16383 map image'],
    ];
    const page = await started('drone-reach.html');
    for (const [text, message] of cases) {
        await upload(page, text);
        const s = await ended(page);
        assert.strictEqual(s.state, 'exited', JSON.stringify(text));
        assert.strictEqual(s.status, '1', JSON.stringify(text));
        assert.ok(s.output.includes(message), `${JSON.stringify(text)}: ${s.output}`);
        assert.match(await page.$eval('#status', (e) => e.textContent), /status 1/);
    }
    assert.deepStrictEqual(page.problems, []);
});

test('choosing another map, even before the first has started, ends it and shows the new one', async () => {
    const page = await openPage('drone-reach.html?map=lake');
    await page.select('#map', 'coast');
    const m = parseMap(mapText('coast'));
    await page.waitForFunction((w) => document.getElementById('canvas').width === w &&
        Number(document.body.dataset.frames) >= 1, {polling: 20}, m.w);
    assertPicture(await shown(page), m, render(m), 'coast');
    assert.match(page.url(), /[?&]map=coast\b/);
    await escapeEnds(page);
});

test('an unknown map name is reported and the lake shown', async () => {
    const page = await started('drone-reach.html?map=nowhere');
    const m = parseMap(mapText('lake'));
    assertPicture(await shown(page), m, render(m), 'lake');
    await page.waitForFunction(() => document.getElementById('output').textContent.includes('nowhere'));
    await escapeEnds(page);
});

test('keys typed in the page arrive as the layer\'s key codes', async () => {
    const page = await started('tests/keys.html');
    await typeKeys(page);
    const s = await ended(page);
    assert.strictEqual(s.status, '0');
    assert.deepStrictEqual(s.output.trim().split('\n').map(Number), typedKeys.map(([, code]) => code));
});

test('pixo-demo: TrueType heading, timer ticks, typing, and S offers the picture as a BMP download', async () => {
    const page = await started('pixo-demo.html');
    const first = await shown(page);
    assert.deepStrictEqual([first.w, first.h], [480, 320]);
    let yellow = 0;
    for (let y = 0; y < 40; ++y)
        for (let x = 0; x < 480; ++x) if (first.px[y * 480 + x] === 0xffdc00) ++yellow;
    assert.ok(yellow > 50, 'the heading is drawn in the TrueType font');
    // The timer moves the square along the bottom strip.
    const strip = (p) => Array.from(p.px.slice(290 * 480)).join();
    await new Promise((r) => setTimeout(r, 500));
    assert.notStrictEqual(strip(await shown(page)), strip(first), 'the square moves with the timer');

    await page.keyboard.type('ab');
    // No download is offered, nor shown, before something is saved.
    assert.strictEqual(await page.$eval('#downloads', (e) => getComputedStyle(e).display), 'none');
    assert.strictEqual(await page.$('#downloads a'), null);
    await page.keyboard.press('s');
    await page.waitForSelector('#downloads:not([hidden]) a');
    assert.notStrictEqual(await page.$eval('#downloads', (e) => getComputedStyle(e).display), 'none');
    assert.strictEqual(await page.$eval('#downloads a', (a) => a.download), 'pixo-demo.bmp');
    const bmp = Buffer.from(await page.$eval('#downloads a', async (a) =>
        Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer()))));
    assert.strictEqual(bmp.toString('latin1', 0, 2), 'BM');
    assert.strictEqual(bmp.length, 54 + 480 * 3 * 320);
    // The typed "a" (white, built-in font) is in the saved picture.
    let white = 0;
    for (let y = 70 - 13; y < 70 + 4; ++y)
        for (let x = 10; x < 18; ++x) {
            const o = 54 + (319 - y) * 480 * 3 + 3 * x;
            if (bmp[o] === 255 && bmp[o + 1] === 255 && bmp[o + 2] === 255) ++white;
        }
    assert.ok(white > 5, 'the typed letter is in the BMP');
    await escapeEnds(page);
});

test('a script of input chosen in drone-reach\'s page runs it on the map to the desktop\'s shots', async () => {
    assert.ok(desktop && fs.existsSync(path.join(desktop, 'drone-reach')),
        `the desktop build's drone-reach (PIXO_DESKTOP_BUILD=${desktop}) is needed`);
    const script = path.join(scripts, 'drone-reach.txt');
    const expected = desktopShots(path.join(desktop, 'drone-reach'), script,
        [path.join(__dirname, '..', '..', 'maps', 'lake', 'terkep.txt')]);
    const page = await started('drone-reach.html?map=lake');
    await (await page.$('#script')).uploadFile(script);
    const s = await ended(page, 120000);
    assert.strictEqual(s.status, '0', s.output);
    assertSameShots(await offeredShots(page, Object.keys(expected).length), expected);
});

// The page's intervals still set, counted from before the page's scripts
// run: whatever a program left running must end with it.
async function countIntervals(page) {
    await page.evaluateOnNewDocument(() => {
        const live = new Set();
        const set = window.setInterval, clear = window.clearInterval;
        window.setInterval = function (...args) {
            const id = set.apply(this, args);
            live.add(id);
            return id;
        };
        window.clearInterval = function (id) {
            live.delete(id);
            return clear.call(this, id);
        };
        window.liveIntervals = () => live.size;
    });
}

// [mode of endings.cpp, the status the desktop gives, what the status line
//  says beside it, what the output holds]
const endings = [
    ['timer-escape', '0'],
    ['timer-exit', '9'],
    ['timer-return', '9'],
    ['timer-at-once', '9'],
    ['exit-256', '0'],
    ['exit-minus-1', '255'],
    ['abort', '134', /stopped itself \(abort\(\)/],
    ['throw', '134', /exception .*not caught/,
        /terminate called after throwing an instance of 'std::runtime_error'\n {2}what\(\): {2}the level file is missing\n/],
    ['throw-after-wait', '134', /exception .*not caught/,
        /terminate called after throwing an instance of 'std::out_of_range'\n {2}what\(\): {2}row 41 of 40\n/],
    ['wild-write', '139', /memory it does not own/],
];

test('the page tells how a program ended, whatever it left running, and stays responsive', async () => {
    for (const [mode, status, reason, output] of endings) {
        const page = await openPage(`tests/endings.html?mode=${mode}`, countIntervals);
        if (mode === 'timer-escape') {
            await framesAtLeast(page, 1);
            await page.keyboard.press('Escape');
        }
        const s = await ended(page, 20000).catch(async (e) => assert.fail(`${mode}: ${e.message}`));
        assert.strictEqual(s.state, 'exited', mode);
        assert.strictEqual(s.status, status, `${mode}: ${s.output}`);
        const line = await page.$eval('#status', (e) => e.textContent);
        assert.ok(line.startsWith(`The program ended with status ${status}.`), `${mode}: ${line}`);
        if (reason) assert.match(line, reason, mode);
        else assert.strictEqual(line, `The program ended with status ${status}.`, mode);
        if (output) assert.match(s.output, output, mode);
        assert.strictEqual(await programsListening(page), 0, `${mode}: programs listening`);
        assert.strictEqual(await page.evaluate(() => window.liveIntervals()), 0, `${mode}: timers left running`);
        await new Promise((r) => setTimeout(r, 200));
        assert.deepStrictEqual(await page.evaluate(() => [document.body.dataset.state, document.body.dataset.status]),
            ['exited', status], `${mode}: later`);
        assert.deepStrictEqual(page.problems, [], mode);
        await page.close();
    }
});

test('FILES named with # and % reach the program, and a log closed 3000 times is one download', async () => {
    // Every download's contents are made into a blob: counted.
    const page = await openPage('tests/page_files.html', async (p) => {
        await p.evaluateOnNewDocument(() => {
            const make = URL.createObjectURL;
            window.blobsMade = 0;
            URL.createObjectURL = function (...args) {
                ++window.blobsMade;
                return make.apply(this, args);
            };
        });
    });
    const s = await ended(page);
    assert.deepStrictEqual([s.state, s.status], ['exited', '0'], s.output);
    assert.strictEqual(s.output, 'level#1.txt: one\n100%.txt: two\nlogged 3000 lines\n');
    const links = await page.$$eval('#downloads a', (as) => Promise.all(as.map(async (a) =>
        [a.download, await (await fetch(a.href)).text()])));
    assert.strictEqual(links.length, 1, JSON.stringify(links.map(([name]) => name)));
    const [name, text] = links[0];
    assert.strictEqual(name, 'log.txt');
    const lines = text.split('\n');
    assert.deepStrictEqual([lines.length, lines[0], lines[2999]], [3001, 'line 1', 'line 3000']);
    // The closes cost the page a blob each before; now a blob per file
    // whatever the number of closes.
    assert.ok(await page.evaluate(() => window.blobsMade) <= 2, `${await page.evaluate(() => window.blobsMade)} blobs`);
    assert.deepStrictEqual(page.problems, []);
    await page.close();
});
