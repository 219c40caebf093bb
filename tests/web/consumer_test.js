// The page pixo_add_page made for a program built against an installed
// browser pixo (web_install_test.sh): its first frame, keys answered, a file
// given through the page's file input, a file it writes offered as a
// download, and Escape ending it with status 0.
// Usage: node consumer_test.js DIR
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {pageTests, state, framesAtLeast, pixelAt: at, answered, shown, escapeEnds} = require('./harness');

const [dir] = process.argv.slice(2);
const openPage = pageTests(dir);
const blue = 0x0000ff;

test('a program built against the installed package runs in its page', async () => {
    const page = await openPage('consumer.html');
    await framesAtLeast(page, 1);
    let p = await shown(page);
    assert.deepStrictEqual([p.w, p.h, at(p, 25, 25), at(p, 45, 25)], [200, 120, blue, 0], 'the first frame');
    assert.strictEqual(await page.title(), 'pixo consumer');

    p = await answered(page, () => page.keyboard.press('ArrowRight'));
    assert.deepStrictEqual([at(p, 25, 25), at(p, 45, 25)], [0, blue], 'Right moved the square');
    assert.match((await state(page)).output, /^key 65538$/m);

    // A file chosen in the page: the program starts again and reads it.
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'pixo-consumer-')), 'greeting.txt');
    fs.writeFileSync(file, 'hello from the page\n');
    await (await page.$('#files')).uploadFile(file);
    await page.waitForFunction(() => document.getElementById('output').textContent
        .includes('greeting: hello from the page'), {timeout: 30000, polling: 50});
    await framesAtLeast(page, 1);

    // What it writes is offered as a download, and only then.
    assert.strictEqual(await page.$eval('#downloads', (e) => getComputedStyle(e).display), 'none');
    await page.keyboard.press('s');
    await page.waitForSelector('#downloads:not([hidden]) a');
    const [name, bytes] = await page.$eval('#downloads a', async (a) =>
        [a.download, Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer()))]);
    assert.strictEqual(name, 'square.bmp');
    assert.strictEqual(Buffer.from(bytes).toString('latin1', 0, 2), 'BM');
    assert.strictEqual(bytes.length, 54 + 200 * 3 * 120);
    await escapeEnds(page);
});
