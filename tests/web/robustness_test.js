// The drone-reach page under hurried use, in headless Chromium: maps chosen
// faster than programs start and end, keys pressed while a program starts,
// a folder or a file too large given to the file input. How many programs
// are alive is counted from outside the page: each live program listens for
// keys on the window, and the browser's debugger lists those listeners.
// Usage: node robustness_test.js SITE-DIR SOURCE-DIR
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {pageTests, state, ended, framesAtLeast, shown, press, programsListening} = require('./harness');
const {parseMap, render, afterPress, assertPicture, deepCells} = require('./pictures');

const [site, source] = process.argv.slice(2);
const openPage = pageTests(site);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const maps = {};
for (const name of ['lake', 'coast', 'worked-example'])
    maps[name] = parseMap(fs.readFileSync(path.join(source, 'maps', name, 'terkep.txt'), 'utf8'));

// Waits until the page runs a program whose window has the map's size and
// that has presented, then for half a second more, in which nothing else
// may start.
async function runningMap(page, m) {
    try {
        await page.waitForFunction((w, h) => {
            const c = document.getElementById('canvas');
            return c.width === w && c.height === h && document.body.dataset.state === 'running' &&
                Number(document.body.dataset.frames) >= 1;
        }, {polling: 20, timeout: 30000}, m.w, m.h);
    } catch (e) {
        const size = await page.$eval('#canvas', (c) => `${c.width} x ${c.height}`);
        assert.fail(`no program showing a ${m.w} x ${m.h} map: canvas ${size}, ` +
            `${await programsListening(page)} programs alive, ${JSON.stringify(await state(page))}`);
    }
    await sleep(500);
}

// Holds the requests whose URL ends with suffix until the returned release()
// is called.
async function holdRequests(page, suffix) {
    let release;
    const held = new Promise((r) => { release = r; });
    await page.setRequestInterception(true);
    page.on('request', async (request) => {
        if (request.url().endsWith(suffix)) await held;
        request.continue();
    });
    return release;
}

// Twelve choices, the last one the map to be shown.
function choices(last) {
    const others = ['coast', 'worked-example', 'lake'].filter((n) => n !== last);
    return Array.from({length: 11}, (_, i) => others[i % 2]).concat(last);
}

for (const [delay, last] of [[0, 'coast'], [5, 'lake'], [30, 'coast'], [100, 'lake']]) {
    test(`twelve map choices ${delay} ms apart leave one program, showing the last map (${last})`, async () => {
        const page = await openPage('drone-reach.html?map=worked-example');
        // Chosen in the page, as a user's changes arrive: 0 ms apart is one
        // task.
        await page.evaluate(async (names, ms) => {
            const chooser = document.getElementById('map');
            for (const name of names) {
                chooser.value = name;
                chooser.dispatchEvent(new Event('change', {bubbles: true}));
                if (ms) await new Promise((r) => setTimeout(r, ms));
            }
        }, choices(last), delay);
        const m = maps[last];
        await runningMap(page, m);
        assert.strictEqual(await programsListening(page), 1, 'programs alive');
        assert.strictEqual(await page.$eval('#map', (e) => e.value), last);
        assertPicture(await shown(page), m, render(m), `${last} after the choices`);
        // One press gets one program's answer.
        const [x, y] = deepCells(m, 1)[0];
        assertPicture(await press(page, x, y), m, afterPress(m, x, y), `${last} launch at (${x}, ${y})`);
        await page.keyboard.press('Escape');
        const s = await ended(page);
        assert.deepStrictEqual([s.state, s.status], ['exited', '0']);
        await sleep(300);
        assert.strictEqual(await programsListening(page), 0, 'programs alive after Escape');
        assert.strictEqual((await state(page)).state, 'exited', 'nothing started after Escape');
        assert.deepStrictEqual(page.problems, []);
    });
}

test('arrow keys stepping the map chooser quickly leave one program, showing the chosen map', async () => {
    const page = await openPage('drone-reach.html?map=lake');
    await page.focus('#map');
    // Chromium steps a closed chooser's choice with the arrow keys.
    for (let i = 0; i < 6; ++i) await page.keyboard.press(i % 2 ? 'ArrowUp' : 'ArrowDown', {delay: 5});
    await page.keyboard.press('ArrowDown');
    const chosen = await page.$eval('#map', (e) => e.value);
    assert.notStrictEqual(chosen, 'lake', 'the keys changed the choice');
    await runningMap(page, maps[chosen]);
    assert.strictEqual(await programsListening(page), 1, 'programs alive');
    assertPicture(await shown(page), maps[chosen], render(maps[chosen]), chosen);
    assert.deepStrictEqual(page.problems, []);
});

// Escape reaches the program that is starting: it shows its map and ends
// with status 0.
async function escapeEndsTheStartingProgram(page, m, what) {
    await page.waitForFunction((w) => document.getElementById('canvas').width === w &&
        document.body.dataset.state === 'exited', {polling: 20, timeout: 30000}, m.w)
        .catch(async () => assert.fail(`${what}: ${JSON.stringify(await state(page))}`));
    const s = await state(page);
    assert.strictEqual(s.status, '0', what);
    assert.ok(Number(s.frames) >= 1, `${what}: the map was shown`);
    assert.strictEqual(await programsListening(page), 0, `${what}: programs alive`);
    assert.deepStrictEqual(page.problems, [], what);
}

test('Escape pressed while the page loads the program ends it', async () => {
    let release;
    const page = await openPage('drone-reach.html?map=coast', async (p) => {
        release = await holdRequests(p, '/drone-reach.wasm');
    });
    await page.keyboard.press('Escape');
    assert.strictEqual(Number((await state(page)).frames || 0), 0, 'pressed before the program started');
    release();
    await escapeEndsTheStartingProgram(page, maps.coast, 'Escape during loading');
});

test('Escape pressed while another map loads ends the new map\'s program', async () => {
    let release;
    const page = await openPage('drone-reach.html?map=lake', async (p) => {
        release = await holdRequests(p, '/maps/coast/terkep.txt');
    });
    await framesAtLeast(page, 1);
    await page.select('#map', 'coast');
    await page.keyboard.press('Escape');
    await sleep(100);
    release();
    await escapeEndsTheStartingProgram(page, maps.coast, 'Escape while the map loads');
});

for (const delay of [0, 10, 20]) {
    test(`Escape ${delay} ms after choosing another map ends the new map's program`, async () => {
        const page = await openPage('drone-reach.html?map=lake');
        await framesAtLeast(page, 1);
        await page.select('#map', 'coast');
        if (delay) await sleep(delay);
        await page.keyboard.press('Escape');
        await escapeEndsTheStartingProgram(page, maps.coast, `Escape ${delay} ms after`);
    });
}

// [what, makes it in a folder and returns its path, the message's rest]
const unreadable = [
    ['a folder', (dir) => fs.mkdtempSync(path.join(dir, 'pixo-folder-')), 'cannot be read: it is a folder'],
    // Sparse: it takes no room on the disk.
    ['a 3 GiB file', (dir) => {
        const file = path.join(dir, 'huge.txt');
        const fd = fs.openSync(file, 'w');
        fs.ftruncateSync(fd, 3 * 1024 ** 3);
        fs.closeSync(fd);
        return file;
    }, 'is too large: 3221225472 bytes, and the page takes files of up to 1073741824 bytes (1 GiB)'],
];

for (const [what, make, message] of unreadable) {
    test(`${what} given to the file input gets a message that says what it is, and the page goes on`, async () => {
        const page = await openPage('drone-reach.html?map=lake');
        await framesAtLeast(page, 1);
        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pixo-upload-'));
        try {
            const given = make(dir);
            await (await page.$('#upload')).uploadFile(given);
            const s = await ended(page);
            assert.strictEqual(s.state, 'failed');
            assert.ok(s.output.includes(`The map cannot be loaded: "${path.basename(given)}" ${message}`), s.output);
            assert.strictEqual(await programsListening(page), 0, 'programs alive');
            assert.deepStrictEqual(page.problems, []);
            await page.select('#map', 'coast');
            await runningMap(page, maps.coast);
            assertPicture(await shown(page), maps.coast, render(maps.coast), `coast after ${what}`);
        } finally {
            fs.rmSync(dir, {recursive: true, force: true});
        }
    });
}
