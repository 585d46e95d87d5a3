// Starts the machine's Chromium, headless, for the report page's test and
// tools: the one named by $CHROMIUM, or the first chromium on PATH.
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import puppeteer from 'puppeteer-core';

function findChromium() {
  if (process.env.CHROMIUM) {
    return process.env.CHROMIUM;
  }
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH (scripts/install-deps installs Debian\'s), and $CHROMIUM is not set');
}

// Returns the browser and a function that closes it and removes its profile.
export async function launchChromium({ width = 1400, height = 1000 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'tessarin-chromium-'));
  const args = [
    // Chromium reaches out to its maker's services unless told not to, and
    // this machine's network refuses it.
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-quic',
    '--no-first-run',
    '--disable-gpu',
    // WebGL drawn on the processor, where there is no GPU.
    '--enable-unsafe-swiftshader',
    `--user-data-dir=${profile}`,
    `--window-size=${width},${height}`,
  ];
  // Chromium does not start as root with its sandbox on; other users keep it.
  if (process.getuid?.() === 0) {
    args.push('--no-sandbox');
  }
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args,
    defaultViewport: { width, height },
  });
  const close = async () => {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}
