// The browser's first frame on a large map: drone-reach's page against the
// floor page (bench/web_floor.html: fetch, a JavaScript parse loop, one
// putImageData), each from the navigation to its first frame, in headless
// Chromium, in turns (the order swapped every round), each load in a fresh
// browser context. Prints the ratio's median and range, both sides' times and
// main-thread figures from the DevTools protocol (Performance.getMetrics).
// The pictures of the two pages are compared in the first round.
//
// The site served is a scratch copy of SITE-DIR's drone-reach page whose
// "lake" map is a W x H map made by drone-mapgen.
// Usage: node bench/web_first_frame.js SITE-DIR DRONE-MAPGEN [W H [ROUNDS]]
//   PIXO_WEB_TRACE=FILE also writes a Chromium trace of one more load of
//   drone-reach's page (open it in chrome://tracing or Perfetto).
// Exits non-zero when the ratio is above PIXO_WEB_LIMIT (1.5 unless set).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const {serve, launch} = require('../tests/web/harness');

const [site, mapgen, width = '3840', height = '2160', roundsArg = '5'] = process.argv.slice(2);
const rounds = Number(roundsArg);
const limit = Number(process.env.PIXO_WEB_LIMIT || 1.5);

const median = (v) => {
    const s = v.slice().sort((a, b) => a - b);
    const n = s.length;
    return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};
const spread = (v, f) => `${f(median(v))} (${f(Math.min(...v))} to ${f(Math.max(...v))})`;
const ms = (v) => v.toFixed(0);

function scratchSite() {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pixo-web-bench-'));
    for (const f of ['drone-reach.html', 'drone-reach.js', 'drone-reach.wasm', 'pixo-page.js', 'pixo-page.css'])
        fs.copyFileSync(path.join(site, f), path.join(dir, f));
    fs.copyFileSync(path.join(__dirname, 'web_floor.html'), path.join(dir, 'floor.html'));
    fs.mkdirSync(path.join(dir, 'maps', 'lake'), {recursive: true});
    execFileSync(mapgen, ['--seed', '7', '--style', 'lake', '--width', width, '--height', height,
        '-o', path.join(dir, 'maps', 'lake', 'terkep.txt')]);
    return dir;
}

// One load of a page in a fresh context: navigation to the first frame (ms),
// the main thread's figures at that moment, and a digest of the canvas's
// pixels when asked.
async function load(browser, url, withDigest) {
    const context = await browser.createBrowserContext();
    try {
        const page = await context.newPage();
        const session = await page.createCDPSession();
        await session.send('Performance.enable');
        await page.goto(url);
        await page.waitForFunction(() => Number(document.body.dataset.frames) >= 1,
            {timeout: 600000, polling: 10});
        const first = Number(await page.evaluate(() => document.body.dataset.firstFrame));
        const metrics = {};
        for (const m of (await session.send('Performance.getMetrics')).metrics) metrics[m.name] = m.value;
        let digest = null;
        if (withDigest) {
            digest = await page.evaluate(() => {
                const c = document.getElementById('canvas');
                const px = new Uint32Array(c.getContext('2d').getImageData(0, 0, c.width, c.height).data.buffer);
                let h = 0x811c9dc5;
                for (let i = 0; i < px.length; ++i) h = Math.imul(h ^ px[i], 16777619);
                return `${c.width}x${c.height}:${h >>> 0}`;
            });
        }
        return {first, metrics, digest};
    } finally {
        await context.close();
    }
}

(async () => {
    const dir = scratchSite();
    const server = await serve(dir);
    const browser = await launch();
    const base = `http://127.0.0.1:${server.address().port}`;
    const program = `${base}/drone-reach.html?map=lake`, floor = `${base}/floor.html?map=lake`;
    const prog = [], flo = [], ratio = [], script = [], task = [];
    try {
        for (let round = 0; round < rounds; ++round) {
            let p, f;
            if (round % 2) {
                p = await load(browser, program, round === 0);
                f = await load(browser, floor, round === 0);
            } else {
                f = await load(browser, floor, round === 0);
                p = await load(browser, program, round === 0);
            }
            if (round === 0 && p.digest !== f.digest)
                throw new Error(`the pictures differ: drone-reach ${p.digest}, floor ${f.digest}`);
            prog.push(p.first);
            flo.push(f.first);
            ratio.push(p.first / f.first);
            script.push([p.metrics.ScriptDuration * 1000, f.metrics.ScriptDuration * 1000]);
            task.push([p.metrics.TaskDuration * 1000, f.metrics.TaskDuration * 1000]);
            console.error(`round ${round + 1}: ${ms(p.first)} / ${ms(f.first)} ms; main-thread tasks ` +
                `${ms(task[round][0])} / ${ms(task[round][1])} ms, script ${ms(script[round][0])} / ` +
                `${ms(script[round][1])} ms`);
        }
        if (process.env.PIXO_WEB_TRACE) {
            const context = await browser.createBrowserContext();
            const page = await context.newPage();
            await page.tracing.start({path: process.env.PIXO_WEB_TRACE, screenshots: false,
                categories: ['devtools.timeline', 'v8', 'v8.wasm', 'blink', 'loading', 'disabled-by-default-devtools.timeline']});
            await page.goto(program);
            await page.waitForFunction(() => Number(document.body.dataset.frames) >= 1, {timeout: 600000, polling: 10});
            await page.tracing.stop();
            await context.close();
        }
    } finally {
        await browser.close();
        server.close();
        fs.rmSync(dir, {recursive: true, force: true});
    }
    const r = median(ratio);
    console.log(`browser first frame ${width} x ${height} / floor page: ${r.toFixed(2)} ` +
        `${r <= limit ? 'ok' : 'MISS'} (limit ${limit}); ${spread(ratio, (v) => v.toFixed(2))}; ` +
        `${spread(prog, ms)} / ${spread(flo, ms)} ms, medians of ${rounds}; main-thread tasks ` +
        `${ms(median(task.map((t) => t[0])))} / ${ms(median(task.map((t) => t[1])))} ms`);
    process.exit(r <= limit ? 0 : 1);
})().catch((e) => {
    console.error(e);
    process.exit(1);
});
