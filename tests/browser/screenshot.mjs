// Takes a picture of a report page, as the README shows it:
//
//   node tests/browser/screenshot.mjs PAGE PNG [VIEW [PAIR]]
//
// VIEW is the object to show, counted from 0 among those with a 3D view;
// PAIR, a pair of its list to choose, counted from 1.
import { pathToFileURL } from 'node:url';
import { resolve } from 'node:path';
import { launchChromium } from './browser.mjs';

const [page, png, viewText, pairText] = process.argv.slice(2);
if (!page || !png) {
  console.error('usage: node tests/browser/screenshot.mjs PAGE PNG [VIEW [PAIR]]');
  process.exit(2);
}
const { browser, close } = await launchChromium({ width: 1400, height: 1100 });
try {
  const tab = await browser.newPage();
  tab.on('console', (message) => console.error(`page: ${message.type()}: ${message.text()}`));
  tab.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await tab.goto(pathToFileURL(resolve(page)).href);
  await tab.waitForSelector('body[data-ready]');
  const frames = async () => tab.evaluate(() => window.tessarinView.state().frames);
  const waitForFrameAfter = async (before) =>
    tab.waitForFunction((n) => window.tessarinView.state().frames > n, {}, before);
  if (viewText !== undefined) {
    const before = await frames();
    await tab.evaluate((view) => {
      const buttons = [...document.querySelectorAll('#objects tbody button')];
      buttons[view].click();
    }, Number(viewText));
    await waitForFrameAfter(before);
  }
  if (pairText !== undefined) {
    const before = await frames();
    await tab.click(`#pair-list li:nth-child(${Number(pairText)}) button`);
    await waitForFrameAfter(before);
  }
  await tab.evaluate(() => window.scrollTo(0, 0));
  await tab.screenshot({ path: png, fullPage: true });
} finally {
  await close();
}
