// The examples' pages in headless Chromium: each starts (a first frame),
// answers one input as its source says, and Escape ends it with status 0.
// The site's index lists exactly the examples tested here.
// Usage: node examples_test.js SITE-DIR
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const {pageTests, ended, framesAtLeast, escapeEnds} = require('./harness');
const {desktop, scripts, desktopShots, offeredShots, assertSameShots} = require('./shots');
const {examples} = require('./example_answers');

const [site] = process.argv.slice(2);
const openPage = pageTests(site);

test('the index lists every example, and only those', async () => {
    const page = await openPage('index.html');
    const listed = await page.$$eval('a[href^="examples/"]', (as) => as.map((a) => a.getAttribute('href')));
    assert.deepStrictEqual(listed.sort(), Object.keys(examples).map((n) => `examples/${n}.html`).sort());
});

for (const [name, answers] of Object.entries(examples)) {
    test(`the ${name} example starts, answers its input, and Escape ends it`, async () => {
        const page = await openPage(`examples/${name}.html`);
        await framesAtLeast(page, 1);
        await answers(page);
        await escapeEnds(page);
    });
}

// A script of input chosen in an example's page runs the program on it; its
// shots, offered as downloads, are the desktop's to the pixel (but for the
// TrueType example: the browser's font engine draws TrueType text here).
for (const name of Object.keys(examples).filter((n) => n !== 'fonts')) {
    test(`the ${name} example's page runs a script to the desktop's shots`, async () => {
        assert.ok(desktop && fs.existsSync(path.join(desktop, 'examples', name)),
            `the desktop build's examples/${name} (PIXO_DESKTOP_BUILD=${desktop}) is needed`);
        const script = path.join(scripts, `${name}.txt`);
        const expected = desktopShots(path.join(desktop, 'examples', name), script, []);
        const page = await openPage(`examples/${name}.html`);
        await framesAtLeast(page, 1);
        await (await page.$('#script')).uploadFile(script);
        const end = await ended(page, 120000);
        assert.strictEqual(end.status, '0', end.output);
        assertSameShots(await offeredShots(page, Object.keys(expected).length), expected);
    });
}
