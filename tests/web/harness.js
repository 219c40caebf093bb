// Shared by the browser tests: a loopback HTTP server over the site folder,
// Debian's Chromium (never a downloaded one) driven by puppeteer-core, and
// helpers that read the page's state.
'use strict';

const path = require('path');
const puppeteer = require('puppeteer-core');
const {serve} = require(path.join(__dirname, '..', '..', 'tools', 'serve.js'));

async function launch() {
    return puppeteer.launch({
        executablePath: process.env.PIXO_CHROMIUM || '/usr/bin/chromium',
        headless: true,
        // Root in a container has no user namespace for the sandbox.
        args: ['--no-sandbox', '--disable-gpu', '--force-color-profile=srgb', '--window-size=1200,900'],
    });
}

// A page whose console errors and uncaught exceptions are collected.
async function open(browser, url) {
    const page = await browser.newPage();
    await page.setViewport({width: 1200, height: 900});
    page.problems = [];
    page.on('pageerror', (e) => page.problems.push(e.message));
    if (process.env.PIXO_WEB_ECHO) page.on('console', (m) => console.log('page:', m.text()));
    await page.goto(url);
    return page;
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

module.exports = {serve, launch, open, state, ended, framesAtLeast};
