// What each example answers to, as its source says: shared by the tests of
// the examples' own pages and of the playground, which run the same
// programs.
'use strict';

const assert = require('node:assert');
const {state, pixelAt: at, answered, shown} = require('./harness');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const frames = async (page) => Number((await state(page)).frames);

// Pixels of colour c in rows y0 to y1 (inclusive) of the picture.
function count(p, c, y0 = 0, y1 = p.h - 1) {
    let n = 0;
    for (let y = y0; y <= y1; ++y)
        for (let x = 0; x < p.w; ++x) if (at(p, x, y) === c) ++n;
    return n;
}

// The leftmost column holding colour c in row y, or -1.
function leftmost(p, c, y) {
    for (let x = 0; x < p.w; ++x) if (at(p, x, y) === c) return x;
    return -1;
}

const examples = {
    // Space performs move_to(40, 40): the pen's red corners move there from
    // the middle of the picture.
    pen: async (page) => {
        const first = await shown(page);
        assert.strictEqual(at(first, 237, 97), 0xff0000, 'the pen starts in the middle');
        const after = await answered(page, () => page.keyboard.press('Space'));
        assert.strictEqual(at(after, 37, 37), 0xff0000, 'the pen is marked at (40, 40)');
        assert.strictEqual(at(after, 237, 97), 0, 'and no longer in the middle');
    },
    // The Up box lights while the arrow is held, from its press to its
    // release.
    keys: async (page) => {
        const lit = 0xffc800;
        assert.notStrictEqual(at(await shown(page), 62, 172), lit);
        const down = await answered(page, () => page.keyboard.down('ArrowUp'));
        assert.strictEqual(at(down, 62, 172), lit, 'Up is lit while held');
        const up = await answered(page, () => page.keyboard.up('ArrowUp'));
        assert.notStrictEqual(at(up, 62, 172), lit, 'and goes dark when released');
    },
    // The ball moves with the timer; Space stops it, and nothing is drawn
    // any more.
    timer: async (page) => {
        const running = await frames(page);
        await sleep(300);
        assert.ok(await frames(page) > running + 3, 'the timer moves the ball');
        await page.keyboard.press('Space');
        await sleep(200); // ticks already on their way
        const stopped = await frames(page);
        await sleep(400);
        assert.strictEqual(await frames(page), stopped, 'no frame after the timer stopped');
    },
    // The TrueType sample (yellow, under the pen at row 130) is there, from
    // the font the page handed over; a typed key changes the samples.
    fonts: async (page) => {
        const first = await shown(page);
        assert.ok(count(first, 0xffdc00, 130, 170) > 50, 'the TrueType sample is drawn');
        const before = count(first, 0xffdc00, 40, 64);
        const after = await answered(page, () => page.keyboard.press('x'));
        assert.ok(count(after, 0xffdc00, 40, 64) > before, 'the typed x joins the built-in sample');
    },
    // A drag draws a white line; S saves paint.bmp, offered as a download.
    paint: async (page) => {
        const box = await (await page.$('#canvas')).boundingBox();
        const after = await answered(page, async () => {
            await page.mouse.move(box.x + 100.5, box.y + 100.5);
            await page.mouse.down();
            await page.mouse.move(box.x + 200.5, box.y + 150.5);
            await page.mouse.up();
        });
        for (const [x, y] of [[100, 100], [150, 125], [200, 150]])
            assert.strictEqual(at(after, x, y), 0xffffff, `the line passes (${x}, ${y})`);
        assert.strictEqual(await page.$eval('#downloads', (e) => e.hidden), true, 'nothing offered before S');
        await page.keyboard.press('s');
        await page.waitForSelector('#downloads:not([hidden]) a');
        const bmp = await page.$eval('#downloads a', async (a) =>
            [a.download, Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer()).slice(0, 2))]);
        assert.deepStrictEqual(bmp, ['paint.bmp', [66, 77]]);
    },
    // The paddle (cyan, row 226) moves right while Right is held.
    game: async (page) => {
        const paddle = 0x00c8ff;
        const start = leftmost(await shown(page), paddle, 226);
        assert.strictEqual(start, 136);
        await page.keyboard.down('ArrowRight');
        await sleep(400);
        await page.keyboard.up('ArrowRight');
        await sleep(100);
        const moved = leftmost(await shown(page), paddle, 226);
        assert.ok(moved > start + 20, `the paddle moved from ${start} to ${moved}`);
    },
};

module.exports = {examples};
