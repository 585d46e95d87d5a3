// Measures how a report page opens and turns in headless Chromium:
//
//   node tests/browser/measure_page.mjs PAGE [RUNS]
//
// For each run, in a fresh tab: the time from navigation to the first frame
// of the 3D view, then a drag across the view in 120 steps, as fast as the
// page takes them: frames drawn per second while it turns. Prints each run
// and the medians. Headless Chromium draws WebGL on the processor here, so
// the figures are a floor for a desktop browser with a GPU.
import { statSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from './browser.mjs';

const [page, runsText = '5'] = process.argv.slice(2);
if (!page) {
  console.error('usage: node tests/browser/measure_page.mjs PAGE [RUNS]');
  process.exit(2);
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const { browser, close } = await launchChromium();
const opened = [];
const rates = [];
try {
  for (let run = 0; run < Number(runsText); ++run) {
    const tab = await browser.newPage();
    const start = Date.now();
    await tab.goto(pathToFileURL(resolve(page)).href);
    await tab.waitForFunction(() => window.tessarinView?.state().frames > 0, { timeout: 120000 });
    opened.push(Date.now() - start);

    const box = await (await tab.$('#canvas')).boundingBox();
    const before = await tab.evaluate(() => window.tessarinView.state().frames);
    const dragStart = Date.now();
    await tab.mouse.move(box.x + box.width * 0.3, box.y + box.height / 2);
    await tab.mouse.down();
    for (let step = 1; step <= 120; ++step) {
      await tab.mouse.move(box.x + box.width * (0.3 + (0.4 * step) / 120), box.y + box.height / 2);
      await tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
    }
    await tab.mouse.up();
    const drawn = (await tab.evaluate(() => window.tessarinView.state().frames)) - before;
    rates.push((1000 * drawn) / (Date.now() - dragStart));
    console.log(`run ${run + 1}: first frame after ${opened.at(-1)} ms; ${drawn} frames while turning, ${rates.at(-1).toFixed(1)} a second`);
    await tab.close();
  }
} finally {
  await close();
}
console.log(`page ${(statSync(page).size / 1e6).toFixed(1)} MB; median: first frame after ${median(opened)} ms, ${median(rates).toFixed(1)} frames a second while turning`);
