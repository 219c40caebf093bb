// Shared by the browser tests: a loopback HTTP server over the site folder,
// Debian's Chromium (never a downloaded one) driven by puppeteer-core, and
// helpers that read the page's state and picture and press on it.
'use strict';

const assert = require('node:assert');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {decode} = require('./pictures');
const {serve} = require(path.join(__dirname, '..', '..', 'tools', 'serve.js'));

async function launch() {
    // PIXO_FIREFOX names a Firefox to run the tests in instead (WebDriver BiDi).
    if (process.env.PIXO_FIREFOX)
        return puppeteer.launch({browser: 'firefox', executablePath: process.env.PIXO_FIREFOX, headless: true});
    return puppeteer.launch({
        executablePath: process.env.PIXO_CHROMIUM || '/usr/bin/chromium',
        headless: true,
        // Root in a container has no user namespace for the sandbox.
        args: ['--no-sandbox', '--disable-gpu', '--force-color-profile=srgb', '--window-size=1200,900'],
    });
}

// A page whose console errors and uncaught exceptions are collected;
// prepare(page), when given, runs before it is loaded.
async function open(browser, url, prepare) {
    const page = await browser.newPage();
    await page.setViewport({width: 1200, height: 900});
    page.problems = [];
    page.on('pageerror', (e) => page.problems.push(e.message));
    if (process.env.PIXO_WEB_ECHO) page.on('console', (m) => console.log('page:', m.text()));
    if (prepare) await prepare(page);
    await page.goto(url);
    return page;
}

// For a file of page tests: a server over site and a browser, started
// before the file's tests and ended after them. Returns openPage(path,
// prepare), which opens the site's page at path (with its query) in that
// browser, as open() does.
function pageTests(site) {
    const test = require('node:test');
    let server, browser, base;
    test.before(async () => {
        server = await serve(site);
        browser = await launch();
        base = `http://127.0.0.1:${server.address().port}`;
    });
    test.after(async () => {
        await browser.close();
        server.close();
    });
    return (pagePath, prepare) => open(browser, `${base}/${pagePath}`, prepare);
}

function state(page) {
    return page.evaluate(() => ({...document.body.dataset,
        output: document.getElementById('output').textContent}));
}

// Waits until the program has ended (exited or failed) and returns the state.
async function ended(page, timeout = 60000) {
    await page.waitForFunction(() => ['exited', 'failed'].includes(document.body.dataset.state),
        {timeout, polling: 50});
    return state(page);
}

async function framesAtLeast(page, n, timeout = 30000) {
    await page.waitForFunction((k) => Number(document.body.dataset.frames) >= k, {timeout, polling: 10}, n);
}

// The number of key listeners on the window: one per live program.
async function programsListening(page) {
    const session = await page.createCDPSession();
    try {
        const {result} = await session.send('Runtime.evaluate', {expression: 'window'});
        const {listeners} = await session.send('DOMDebugger.getEventListeners', {objectId: result.objectId});
        return listeners.filter((l) => l.type === 'keydown').length;
    } finally {
        await session.detach();
    }
}

// The 0xRRGGBB pixel (x, y) of a picture from shown().
const pixelAt = (p, x, y) => p.px[y * p.w + x];

// What the screen shows of the canvas.
async function shown(page) {
    const box = await (await page.$('#canvas')).boundingBox();
    return decode(await page.screenshot({clip: box, type: 'png'}));
}

// Waits until a press has been answered: the frame count grew and then held
// still for a while.
async function settled(page, before) {
    await framesAtLeast(page, before + 1);
    let last = -1;
    for (;;) {
        const now = Number((await state(page)).frames);
        if (now === last) return;
        last = now;
        await new Promise((r) => setTimeout(r, 150));
    }
}

// What the screen shows once the page has answered act(): one or more
// presentations, then none for a while.
async function answered(page, act) {
    const before = Number((await state(page)).frames);
    await act();
    await settled(page, before);
    return shown(page);
}

async function press(page, x, y) {
    const box = await (await page.$('#canvas')).boundingBox();
    return answered(page, () => page.mouse.click(box.x + x + 0.5, box.y + y + 0.5));
}

async function escapeEnds(page) {
    await page.keyboard.press('Escape');
    const s = await ended(page);
    assert.strictEqual(s.state, 'exited');
    assert.strictEqual(s.status, '0');
    assert.deepStrictEqual(page.problems, []);
}


// Keys typed through the browser's own input path, as a keyboard types them
// (puppeteer's type() inserts characters off its US layout as text), with
// the layer's key code for each press; Escape last.
const typedKeys = [
    [{key: 'a', code: 'KeyA', text: 'a'}, 97],
    [{key: 'A', code: 'KeyA', text: 'A', modifiers: 8}, 65],
    [{key: 'ő', code: 'BracketLeft', text: 'ő'}, 0xf5],
    [{key: 'ä', code: 'Quote', text: 'ä'}, 0xe4],
    [{key: '€', code: 'KeyE', text: '€'}, 0x80],
    [{key: 'ArrowUp', code: 'ArrowUp'}, 0x10000],
    [{key: 'F1', code: 'F1'}, 0x20001],
    [{key: 'Enter', code: 'Enter', text: '\r'}, 13],
    [{key: 'Shift', code: 'ShiftRight', location: 2}, 0x10000 + 11],
    [{key: 'Escape', code: 'Escape'}, 27],
];

async function typeKeys(page) {
    const session = await page.createCDPSession();
    for (const [k] of typedKeys) {
        await session.send('Input.dispatchKeyEvent', {type: k.text ? 'keyDown' : 'rawKeyDown', ...k});
        await session.send('Input.dispatchKeyEvent', {type: 'keyUp', ...k, text: undefined});
    }
}

module.exports = {serve, launch, open, pageTests, state, ended, framesAtLeast, programsListening, pixelAt, shown, settled,
    answered, press, escapeEnds, typedKeys, typeKeys};
