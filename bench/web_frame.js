// The student's frame (bench/frame_scene.h) in headless Chromium: the pages
// bench/pixo-frame-640x480.html and bench/pixo-frame-1280x720.html draw 200
// frames back to back at each Space, each presented into the page's canvas.
// Per frame: the time from the key to the 200th presentation, and the main
// thread's task time (DevTools' Performance.getMetrics), in rounds; median
// and range of each. The TrueType line is the browser's font engine's, so
// the picture is not compared with the desktop's.
// Usage: node bench/web_frame.js SITE-DIR [ROUNDS]
// Exits non-zero when the median frame takes longer than a sixtieth of a
// second.
'use strict';

const {serve, launch} = require('../tests/web/harness');

const [site, roundsArg = '5'] = process.argv.slice(2);
const rounds = Number(roundsArg);
const frames = 200;
const limit = 1000 / 60;

const median = (v) => {
    const s = v.slice().sort((a, b) => a - b);
    const n = s.length;
    return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};
const spread = (v) => `${median(v).toFixed(3)} (${Math.min(...v).toFixed(3)} to ${Math.max(...v).toFixed(3)})`;

async function measure(browser, url) {
    const page = await browser.newPage();
    await page.setViewport({width: 1400, height: 1000});
    await page.evaluateOnNewDocument(() => {
        window.addEventListener('keydown', (e) => { if (e.key === ' ') window.spaceAt = e.timeStamp; }, true);
    });
    await page.goto(url);
    await page.waitForFunction(() => Number(document.body.dataset.frames) >= 1, {timeout: 120000, polling: 20});
    const session = await page.createCDPSession();
    await session.send('Performance.enable');
    const taskSeconds = async () =>
        (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const wall = [], task = [];
    for (let round = 0; round < rounds; ++round) {
        const before = Number(await page.evaluate(() => document.body.dataset.frames));
        const t0 = await taskSeconds();
        await page.keyboard.press('Space');
        await page.waitForFunction((n) => Number(document.body.dataset.frames) >= n,
            {timeout: 600000, polling: 20}, before + frames);
        const {last, at} = await page.evaluate(() =>
            ({last: Number(document.body.dataset.lastFrame), at: window.spaceAt}));
        await new Promise((r) => setTimeout(r, 300)); // the task that drew them has ended
        wall.push((last - at) / frames);
        task.push((await taskSeconds() - t0) * 1000 / frames);
        console.error(`${url}: round ${round + 1}: ${wall[round].toFixed(3)} ms a frame, ` +
            `main-thread tasks ${task[round].toFixed(3)} ms`);
    }
    const state = await page.evaluate(() => document.body.dataset.state);
    await page.close();
    if (state !== 'running') throw new Error(`${url}: the program is ${state}`);
    return {wall, task};
}

(async () => {
    const server = await serve(site);
    const browser = await launch();
    const base = `http://127.0.0.1:${server.address().port}/bench`;
    let ok = true;
    try {
        for (const size of ['640x480', '1280x720']) {
            const {wall, task} = await measure(browser, `${base}/pixo-frame-${size}.html`);
            const m = median(wall);
            ok = ok && m <= limit;
            console.log(`browser, the student's frame ${size.replace('x', ' x ')}: ${spread(wall)} ms a frame ` +
                `(${(1000 / m).toFixed(0)} a second) ${m <= limit ? 'ok' : 'MISS'}; main-thread tasks ` +
                `${spread(task)} ms a frame; medians of ${rounds}`);
        }
    } finally {
        await browser.close();
        server.close();
    }
    process.exit(ok ? 0 : 1);
})().catch((e) => {
    console.error(e);
    process.exit(1);
});
