// The examples' pages in headless Chromium: each starts (a first frame),
// answers one input as its source says, and Escape ends it with status 0.
// The site's index lists exactly the examples tested here.
// Usage: node examples_test.js SITE-DIR
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const {pageTests, framesAtLeast, escapeEnds} = require('./harness');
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
