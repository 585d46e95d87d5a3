// The HTML report page in headless Chromium: written by tessarin-host's
// --html from the examples and a few hand-made files, it must load without errors and without asking for
// anything from outside, list every object with the counts of the examples'
// own reports, sort and filter its table, draw the duplicate edges and each
// of the program's own findings in their colours where they project through
// the page's camera, and hide each kind that its legend's checkbox clears.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { closeSync, constants, mkdirSync, openSync, readFileSync, readdirSync, rmSync, writeFileSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launchChromium } from './browser.mjs';
import { decodePng } from './png.mjs';

const sourceDir = process.env.TESSARIN_SOURCE_DIR ?? fileURLToPath(new URL('../..', import.meta.url));
const fixture = process.env.TESSARIN_REPORT_FIXTURE;
const host = process.env.TESSARIN_HOST;
const testDir = process.env.TESSARIN_TEST_DIR ?? join(sourceDir, 'build', 'report_page_test');

// Each example with the records of its report, one per object.
const examples = readdirSync(join(sourceDir, 'examples'))
  .filter((name) => /\.(obj|off)$/.test(name))
  .sort()
  .map((name) => ({
    path: `examples/${name}`,
    records: readFileSync(join(sourceDir, 'examples', name.replace(/\.[^.]+$/, '.report.jsonl')), 'utf8')
      .split('\n')
      .filter((line) => line !== '')
      .map((line) => JSON.parse(line)),
  }));
const records = examples.flatMap((example) => example.records);
const pairsOf = (record) => Number(/Found : (\d+) duplicate/.exec(record.messageBox.text)?.[1] ?? 0);
// The findings of a record that have a count, as the page's table lists
// them.
const findingWords = {
  'reversed-copies': ['reversed copy', 'reversed copies'],
  'doubled-faces': ['doubled face pair', 'doubled face pairs'],
  'unwelded-vertices': ['unwelded vertex group', 'unwelded vertex groups'],
  'zero-length-edges': ['zero-length edge', 'zero-length edges'],
};
const findingsTextOf = (record) =>
  Object.entries(record.findings ?? {})
    .filter(([, finding]) => finding.count > 0)
    .map(([name, { count }]) => `${count.toLocaleString('en')} ${findingWords[name][count === 1 ? 0 : 1]}`)
    .join(', ');

// A file whose name would be markup if the page took it for any.
const oddName = '<img src=x onerror="window.injected=1"> & co.obj';
const brokenName = 'broken.obj';

// The vertex positions of a mesh file, by the file's own numbers.
function filePositions(path) {
  const text = readFileSync(join(sourceDir, path), 'utf8');
  if (path.endsWith('.obj')) {
    const positions = new Map();
    for (const line of text.split('\n')) {
      const fields = line.trim().split(/\s+/);
      if (fields[0] === 'v') {
        positions.set(positions.size + 1, fields.slice(1, 4).map(Number));
      }
    }
    return positions;
  }
  const numbers = text
    .split('\n')
    .map((line) => line.replace(/#.*/, ''))
    .join(' ')
    .trim()
    .split(/\s+/)
    .slice(1)
    .map(Number);
  const positions = new Map();
  for (let vertex = 0; vertex < numbers[0]; ++vertex) {
    positions.set(vertex, numbers.slice(3 + 3 * vertex, 6 + 3 * vertex));
  }
  return positions;
}

// Where a position falls on the canvas, in its pixels, through the camera
// the page reports.
function project(state, position, width, height) {
  const multiply = (m, v) => [0, 1, 2, 3].map((row) => m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3]);
  const world = [0, 1, 2].map((axis) => position[axis] - state.offset[axis]);
  const clip = multiply(state.projection, multiply(state.world, [...world, 1]));
  return [((clip[0] / clip[3] + 1) / 2) * width, ((1 - clip[1] / clip[3]) / 2) * height];
}

// By hue, not by value: a line that falls between two columns of pixels
// lights both at half strength over the dark background.
const isDuplicateColour = ([r, g, b]) => r > 80 && r > 1.8 * g && r > 1.8 * b;
const isChosenColour = ([r, g, b]) => r > 80 && g > 0.6 * r && b < 0.4 * g;

function colourNear(picture, [x, y], radius, isColour) {
  for (let dy = -radius; dy <= radius; ++dy) {
    for (let dx = -radius; dx <= radius; ++dx) {
      const px = Math.round(x) + dx;
      const py = Math.round(y) + dy;
      if (px >= 0 && py >= 0 && px < picture.width && py < picture.height && isColour(picture.pixel(px, py))) {
        return true;
      }
    }
  }
  return false;
}

function distanceToSegment([x, y], [a, b]) {
  const [dx, dy] = [b[0] - a[0], b[1] - a[1]];
  const length = dx * dx + dy * dy;
  const t = length === 0 ? 0 : Math.max(0, Math.min(1, ((x - a[0]) * dx + (y - a[1]) * dy) / length));
  return Math.hypot(x - (a[0] + t * dx), y - (a[1] + t * dy));
}

const between = (a, b, t) => a.map((value, axis) => value + t * (b[axis] - value));

let chromium;
const pagePath = join(testDir, 'report.html');
const largePagePath = join(testDir, 'large.html');
const longPathPage = join(testDir, 'long_path.html');
const longName = 'split_diagonal_of_a_long_named_asset.obj';

before(() => {
  assert.ok(fixture, 'TESSARIN_REPORT_FIXTURE names the program that writes the large page');
  assert.ok(host, 'TESSARIN_HOST names tessarin-host, which writes the page of the examples');
  rmSync(testDir, { recursive: true, force: true });
  mkdirSync(testDir, { recursive: true });
  writeFileSync(join(testDir, brokenName), 'v 0 0 0\nf 1 2 3\n');
  // Two triangles that do not share their diagonal.
  writeFileSync(join(testDir, oddName), 'v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 4 5 6\n');
  const files = [...examples.map((example) => example.path), join(testDir, brokenName), join(testDir, oddName)];
  // The broken file fails the run, and the page lists it.
  const run = spawnSync(host, ['--no-progress', '-j', '1', '--html', pagePath, ...files], { cwd: sourceDir });
  assert.equal(run.status, 2, run.stderr.toString());
  execFileSync(fixture, [largePagePath, '--split-grid', '300000']);
  // A path of 200 characters, in folders of names without a break.
  const longFolder = join(...[0, 1, 2, 3].map((k) => 'abcd'[k].repeat(39)));
  mkdirSync(join(testDir, longFolder), { recursive: true });
  writeFileSync(join(testDir, longFolder, longName), 'v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 4 5 6\n');
  const longRun = spawnSync(host, ['--no-progress', '--html', longPathPage, join(longFolder, longName)], { cwd: testDir });
  assert.equal(longRun.status, 0, longRun.stderr.toString());
});

before(async () => {
  chromium = await launchChromium();
});

after(async () => {
  await chromium?.close();
});

// Opens a page, keeping what it reports of itself: console errors, uncaught
// errors, and every request for something outside the page. A page with
// no object to draw draws no frame.
async function openPage(path, { draws = true } = {}) {
  const tab = await chromium.browser.newPage();
  // A guard against a page that never gets there, not a measure: the
  // machine may be busy with other tests.
  tab.setDefaultTimeout(120000);
  const url = pathToFileURL(path).href;
  const problems = [];
  tab.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push(`console error: ${message.text()}`);
    }
  });
  tab.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  await tab.setRequestInterception(true);
  tab.on('request', (request) => {
    if (request.url() === url || request.url().startsWith('data:')) {
      request.continue();
    } else {
      problems.push(`asked for ${request.url()}`);
      request.abort();
    }
  });
  await tab.goto(url);
  await tab.waitForSelector('body[data-ready]');
  if (draws) {
    await tab.waitForFunction(() => window.tessarinView.state().frames > 0);
  }
  return { tab, problems };
}

const frames = (tab) => tab.evaluate(() => window.tessarinView.state().frames);
async function afterNextFrame(tab, action) {
  const before = await frames(tab);
  await action();
  await tab.waitForFunction((n) => window.tessarinView.state().frames > n, {}, before);
  return tab.evaluate(() => window.tessarinView.state());
}

const tableRows = (tab) =>
  tab.$$eval('#objects tbody tr', (rows) => rows.map((row) => [...row.cells].map((cell) => cell.textContent)));
const number = (text) => Number(text.replaceAll(',', ''));

async function showObject(tab, file, fullName) {
  return afterNextFrame(tab, () =>
    tab.evaluate(
      (f, o) => {
        const row = [...document.querySelectorAll('#objects tbody tr')].find((tr) => tr.cells[0].textContent === f && tr.cells[1].textContent === o);
        row.querySelector('button').click();
      },
      file,
      fullName,
    ),
  );
}

// The pairs listed beside the view: both edges, and both edges' vertices as
// the file numbers them.
const listedPairs = (tab) =>
  tab.$$eval('#pair-list li', (items) =>
    items.map((item) => {
      const edges = /edges (\d+) and (\d+)/.exec(item.querySelector('button').textContent).slice(1).map(Number);
      const v = /vertices (\d+)\u2013(\d+) and (\d+)\u2013(\d+)/.exec(item.textContent).slice(1).map(Number);
      return { edges, vertices: [[v[0], v[1]], [v[2], v[3]]] };
    }),
  );

async function canvasPicture(tab) {
  const canvas = await tab.$('#canvas');
  return decodePng(Buffer.from(await canvas.screenshot()));
}

describe('the report page of the examples', () => {
  let tab;
  let problems;
  before(async () => {
    ({ tab, problems } = await openPage(pagePath));
  });

  test('loads without errors and asks for nothing outside itself', () => {
    assert.deepEqual(problems, []);
  });

  test('lists every object of the examples with the counts of their reports', async () => {
    const rows = await tableRows(tab);
    for (const record of records) {
      const row = rows.find((cells) => cells[0] === record.file && cells[1] === record.fullName);
      assert.ok(row, `a row for ${record.file}: ${record.fullName}`);
      assert.equal(number(row[2]), record.edges, `edges of ${record.fullName}`);
      assert.equal(number(row[3]), pairsOf(record), `pairs of ${record.fullName}`);
      const findings = findingsTextOf(record);
      assert.equal(row[4], findings, `findings of ${record.fullName}`);
      assert.match(row[5], pairsOf(record) > 0 ? /^duplicates/ : findings !== '' ? /^findings show in 3D$/ : /^clean$/);
    }
    assert.equal(rows.length, records.length + 2);
  });

  test('lists a file that could not be read with its error', async () => {
    const rows = await tableRows(tab);
    const row = rows.find((cells) => cells[0] === join(testDir, brokenName));
    assert.ok(row);
    assert.match(row[5], /^failed: line 2: /);
  });

  test('shows names and paths as text, never as markup', async () => {
    const rows = await tableRows(tab);
    assert.ok(rows.some((cells) => cells[0] === join(testDir, oddName)));
    assert.equal(await tab.evaluate(() => document.querySelectorAll('img').length), 0);
    assert.equal(await tab.evaluate(() => window.injected), undefined);
  });

  test('sorts by a column, either way, and filters by text and status', async () => {
    const column = (rows, k) => rows.map((cells) => cells[k]);
    const pairsHeader = '#objects th[data-key="pairs"] button';
    await tab.click(pairsHeader);
    const ascending = column(await tableRows(tab), 3).filter((text) => text !== '').map(number);
    assert.deepEqual(ascending, [...ascending].sort((a, b) => a - b));
    await tab.click(pairsHeader);
    const descending = column(await tableRows(tab), 3).filter((text) => text !== '').map(number);
    assert.deepEqual(descending, [...ascending].reverse());
    assert.equal(await tab.$eval('#objects th[data-key="pairs"]', (th) => th.getAttribute('aria-sort')), 'descending');

    await tab.click('#objects th[data-key="file"] button');
    const files = column(await tableRows(tab), 0);
    assert.deepEqual(files, [...files].sort((a, b) => a.localeCompare(b, 'en', { numeric: true })));

    await tab.type('#filter', 'two_parts');
    assert.deepEqual(column(await tableRows(tab), 1), ['two_parts.panel', 'two_parts.split_strip']);
    await tab.$eval('#filter', (input) => {
      input.value = '';
      input.dispatchEvent(new Event('input'));
    });
    await tab.select('#status-filter', 'failed');
    assert.deepEqual(column(await tableRows(tab), 0), [join(testDir, brokenName)]);
    await tab.select('#status-filter', 'duplicates');
    const withDuplicates = records.filter((record) => pairsOf(record) > 0).length + 1;
    assert.equal((await tableRows(tab)).length, withDuplicates);
    await tab.select('#status-filter', '');
  });

  test('lists for each object the pairs whose edges the command selects', async () => {
    for (const record of records.filter((r) => r.selectedEdges.length > 0)) {
      await showObject(tab, record.file, record.fullName);
      const pairs = await listedPairs(tab);
      assert.equal(pairs.length, pairsOf(record), record.fullName);
      const edges = [...new Set(pairs.flatMap((pair) => pair.edges))].sort((a, b) => a - b);
      assert.deepEqual(edges, record.selectedEdges, record.fullName);
    }
  });

  // The duplicates' positions come from the files themselves, by the
  // vertex numbers that the page lists; the camera from the page.
  for (const [file, fullName] of [
    ['examples/split_seam.obj', 'split_seam'],
    ['examples/split_diagonal.off', 'split_diagonal'],
    ['examples/two_parts.obj', 'two_parts.split_strip'],
  ]) {
    test(`draws the duplicates of ${fullName} in their colour where they project, and nothing else in it`, async () => {
      const state = await showObject(tab, file, fullName);
      const picture = await canvasPicture(tab);
      const positions = filePositions(file);
      const onScreen = (p) => project(state, p, picture.width, picture.height);
      const duplicateVertices = new Set();
      const segments = [];
      for (const pair of await listedPairs(tab)) {
        for (const [a, b] of pair.vertices) {
          duplicateVertices.add(a).add(b);
          segments.push([onScreen(positions.get(a)), onScreen(positions.get(b))]);
          for (const t of [0, 0.25, 0.5, 0.75, 1]) {
            const spot = onScreen(between(positions.get(a), positions.get(b), t));
            assert.ok(colourNear(picture, spot, 2, isDuplicateColour), `duplicate colour at ${spot} (edge ${a}-${b}, ${t})`);
          }
        }
      }
      let elsewhere = 0;
      for (const [vertex, position] of positions) {
        const spot = onScreen(position);
        if (duplicateVertices.has(vertex) || Math.min(...segments.map((s) => distanceToSegment(spot, s))) < 8) {
          continue;
        }
        ++elsewhere;
        assert.ok(!colourNear(picture, spot, 1, isDuplicateColour), `no duplicate colour at vertex ${vertex}, ${spot}`);
      }
      assert.ok(elsewhere > 0);
    });
  }

  test('frames a chosen pair and draws it in the colour of the chosen pair', async () => {
    const file = 'examples/split_seam.obj';
    await showObject(tab, file, 'split_seam');
    const positions = filePositions(file);
    for (const choice of [1, 2]) {
      const state = await afterNextFrame(tab, () => tab.click(`#pair-list li:nth-child(${choice}) button`));
      const picture = await canvasPicture(tab);
      const pair = (await listedPairs(tab))[choice - 1];
      const ends = pair.vertices.flat().map((vertex) => positions.get(vertex));
      const low = [0, 1, 2].map((axis) => Math.min(...ends.map((p) => p[axis])));
      const high = [0, 1, 2].map((axis) => Math.max(...ends.map((p) => p[axis])));
      const [x, y] = project(state, between(low, high, 0.5), picture.width, picture.height);
      assert.ok(Math.abs(x - picture.width / 2) < 1.5 && Math.abs(y - picture.height / 2) < 1.5, `pair ${choice} framed: ${x}, ${y}`);
      for (const [a, b] of pair.vertices) {
        const middle = project(state, between(positions.get(a), positions.get(b), 0.5), picture.width, picture.height);
        assert.ok(colourNear(picture, middle, 2, isChosenColour), `chosen colour at ${middle}`);
      }
      assert.equal(await tab.$$eval('#pair-list li.chosen', (items) => items.length), 1);
    }
  });

  after(async () => {
    await tab.close();
  });
});

// One 200-character path made the table 2,347 px wide in a window of
// 1,280 and pushed the columns off the screen.
describe('the report page of a file with a 200-character path', () => {
  test('keeps every column in a window 1,280 px wide, with the whole path on hover', async () => {
    const { tab, problems } = await openPage(longPathPage);
    await tab.setViewport({ width: 1280, height: 800 });
    const [path, fullName] = (await tableRows(tab))[0];
    assert.equal(path.length, 200, path);
    const layout = await tab.evaluate(() => ({
      page: document.documentElement.scrollWidth,
      columns: [...document.querySelectorAll('#objects th')].map((th) => th.getBoundingClientRect().right),
      hover: document.querySelector('#objects tbody td').title,
    }));
    assert.ok(layout.page <= 1280, `the page is ${layout.page} px wide`);
    for (const right of layout.columns) {
      assert.ok(right <= 1280, `a column ends at ${right} px`);
    }
    assert.equal(layout.hover, path);
    await showObject(tab, path, fullName);
    assert.ok((await tab.evaluate(() => document.documentElement.scrollWidth)) <= 1280, 'the 3D view fits too');
    assert.deepEqual(problems, []);
    await tab.close();
  });
});

describe('the report page of an object past the drawing budget', () => {
  test('opens, says what it leaves out, and turns under the mouse drawing fewer edges', async () => {
    const { tab, problems } = await openPage(largePagePath);
    const note = await tab.$eval('#view-note', (p) => p.textContent);
    assert.match(note, /^Drawn: the [\d,]+ duplicate edges, and 200,000 of the [\d,]+ other edges/);
    assert.match(note, /While the view turns, 50,000 of the other edges are drawn/);
    const still = await tab.evaluate(() => window.tessarinView.state());
    assert.equal(still.otherEdgesDrawn, 200000);

    const box = await (await tab.$('#canvas')).boundingBox();
    await tab.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await tab.mouse.down();
    await tab.mouse.move(box.x + box.width / 2 + 120, box.y + box.height / 2 + 40, { steps: 8 });
    await tab.waitForFunction((n) => window.tessarinView.state().frames > n, {}, still.frames);
    const turning = await tab.evaluate(() => window.tessarinView.state());
    assert.notDeepEqual(turning.world, still.world);
    assert.equal(turning.otherEdgesDrawn, 50000);
    await tab.mouse.up();
    await tab.waitForFunction(() => window.tessarinView.state().otherEdgesDrawn === 200000);
    assert.deepEqual(problems, []);
    await tab.close();
  });
});

// One object with each of the program's own findings, apart from one
// another on the plane z = 0:
//
//   4---3 5---8   12--11   17------15,16
//   |   | |   |   |    |   |        |
//   1---2 6---7   9---10   13-------14
//
// a seam whose two sides number their copies in opposite orders (a reversed
// copy, and two unwelded vertex groups), a quad covered by its flipped copy
// (doubled faces), and a quad whose corner is stored twice (a zero-length
// edge, and a third unwelded group).
const allFindings = `v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 1 1 0\nv 1 0 0\nv 2 0 0\nv 2 1 0
v 3 0 0\nv 4 0 0\nv 4 1 0\nv 3 1 0\nv 5 0 0\nv 6 0 0\nv 6 1 0\nv 6 1 0\nv 5 1 0
f 1 2 3 4\nf 6 7 8 5\nf 9 10 11 12\nf 12 11 10 9\nf 13 14 15 16 17
`;
// Where each finding is to be seen, and its colour, by hue: a line that
// falls between two columns of pixels lights both at half strength.
const findingSpots = {
  'reversed-copies': { spots: [[1, 0.5, 0]], isColour: ([r, g, b]) => b > 80 && b > g && g > 0.6 * b && r < 0.6 * b },
  'doubled-faces': { spots: [[3.5, 0, 0], [4, 0.5, 0]], isColour: ([r, g, b]) => g > 80 && g > 1.6 * r && g > 1.6 * b },
  'unwelded-vertices': { spots: [[1, 0, 0], [1, 1, 0], [6, 1, 0]], isColour: ([r, g, b]) => r > 80 && b > 0.7 * r && g < 0.5 * r },
  'zero-length-edges': { spots: [[6, 1, 0]], isColour: ([r, g, b]) => b > 80 && b > 1.15 * r && g < 0.7 * b },
};

describe('the report page of an object with every finding of its own', () => {
  const path = join(testDir, 'all_findings.obj');
  const page = join(testDir, 'all_findings.html');
  const some = join(testDir, 'some_findings.html');
  before(() => {
    writeFileSync(path, allFindings);
    for (const [written, checks] of [[page, []], [some, ['--checks', 'duplicate-edges,reversed-copies']]]) {
      const run = spawnSync(host, ['--no-progress', ...checks, '--html', written, path], { cwd: sourceDir });
      assert.equal(run.status, 0, run.stderr.toString());
    }
  });

  const legend = (tab) =>
    tab.$$eval('#legend li', (items) => items.map((item) => ({ kind: item.querySelector('input')?.dataset.kind ?? null, text: item.textContent })));
  const setShown = (tab, kind, shown) =>
    afterNextFrame(tab, () =>
      tab.$eval(`#legend input[data-kind="${kind}"]`, (box, on) => {
        box.checked = on;
        box.dispatchEvent(new Event('change'));
      }, shown),
    );

  test('lists each finding in the legend with its count', async () => {
    const { tab, problems } = await openPage(page);
    assert.deepEqual(await legend(tab), [
      { kind: 'duplicate', text: 'duplicate edges: 0 pairs' },
      { kind: 'reversed-copies', text: 'reversed copies: 1 pair' },
      { kind: 'doubled-faces', text: 'doubled faces: 1 pair' },
      { kind: 'unwelded-vertices', text: 'unwelded vertices: 3 groups' },
      { kind: 'zero-length-edges', text: 'zero-length edges: 1 edge' },
      { kind: 'other', text: 'other edges' },
      { kind: null, text: 'chosen pair' },
    ]);
    const [row] = await tableRows(tab);
    assert.equal(row[4], '1 reversed copy, 1 doubled face pair, 3 unwelded vertex groups, 1 zero-length edge');
    assert.match(row[5], /^findings show in 3D$/);
    assert.deepEqual(problems, []);
    await tab.close();
  });

  test('draws each finding in its colour where it lies, and a checkbox hides it alone', async () => {
    const { tab, problems } = await openPage(page);
    const seen = async () => {
      const state = await tab.evaluate(() => window.tessarinView.state());
      const picture = await canvasPicture(tab);
      const found = {};
      for (const [kind, { spots, isColour }] of Object.entries(findingSpots)) {
        found[kind] = spots.map((spot) => colourNear(picture, project(state, spot, picture.width, picture.height), 5, isColour));
      }
      return { found, shown: state.shown };
    };
    const everywhere = (found, kind) => found[kind].every(Boolean);
    const nowhere = (found, kind) => !found[kind].some(Boolean);
    const all = await seen();
    for (const kind of Object.keys(findingSpots)) {
      assert.ok(everywhere(all.found, kind), `${kind} in its colour at each of its spots: ${all.found[kind]}`);
    }
    for (const kind of Object.keys(findingSpots)) {
      await setShown(tab, kind, false);
      const { found, shown } = await seen();
      assert.equal(shown[kind], false);
      assert.ok(nowhere(found, kind), `${kind} hidden: ${found[kind]}`);
      for (const other of Object.keys(findingSpots).filter((k) => k !== kind)) {
        assert.ok(everywhere(found, other), `${other} still shown while ${kind} is hidden`);
      }
      await setShown(tab, kind, true);
    }
    assert.deepEqual(problems, []);
    await tab.close();
  });

  test('lists only the findings that --checks names', async () => {
    const { tab, problems } = await openPage(some);
    assert.deepEqual((await legend(tab)).map((entry) => entry.kind), ['duplicate', 'reversed-copies', 'other', null]);
    assert.equal((await tableRows(tab))[0][4], '1 reversed copy');
    assert.deepEqual(problems, []);
    await tab.close();
  });
});

// 3,000 copies of one edge, each a two-corner face over vertices of its
// own: every edge matches every other, 9 million matches, past the 4,194,304
// that a run holds, so the run stops.
function pastTheMatchLimit() {
  let text = '';
  for (let k = 0; k < 3000; ++k) {
    text += 'v 0 0 0\nv 1 0 0\n';
  }
  for (let k = 0; k < 3000; ++k) {
    text += `f ${2 * k + 1} ${2 * k + 2}\n`;
  }
  return text;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Opens the FIFO for writing once a reader waits on it, and holds it open:
// the reader then waits for its bytes.
async function heldByReader(fifo) {
  for (let k = 0; k < 600; ++k) {
    try {
      return openSync(fifo, constants.O_WRONLY | constants.O_NONBLOCK);
    } catch (error) {
      if (error.code !== 'ENXIO') {
        throw error;
      }
      await sleep(50);
    }
  }
  throw new Error(`no job opened ${fifo}`);
}

describe('the report page of a run that was not whole', () => {
  const stoppedPath = join(testDir, 'stopped.html');
  const cancelledPath = join(testDir, 'cancelled.html');
  const limitName = join(testDir, 'past_limit.obj');
  const waiting = [join(testDir, 'waiting_a.obj'), join(testDir, 'waiting_b.obj')];
  const others = 10;

  before(async () => {
    writeFileSync(limitName, pastTheMatchLimit());
    const stopped = spawnSync(host, ['--no-progress', '-j', '1', '--html', stoppedPath, limitName, 'examples/split_seam.obj'], { cwd: sourceDir });
    assert.equal(stopped.status, 2, stopped.stderr.toString());
    assert.match(stopped.stderr.toString(), /too many duplicate edges to hold/);

    // Both jobs wait on a FIFO each; a Ctrl-C then cancels their runs, and
    // the files behind them are never started.
    for (const fifo of waiting) {
      execFileSync('mkfifo', [fifo]);
    }
    // Small files: jobs are started only when asked to for any work.
    const program = spawn(host, ['--no-progress', '-j', '2', '--html', cancelledPath, ...waiting, ...Array(others).fill('examples/split_seam.obj')], {
      cwd: sourceDir,
      env: { ...process.env, TESSARIN_JOBS_FOR_ANY_WORK: '1' },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let errors = '';
    program.stderr.on('data', (data) => (errors += data));
    program.stdout.resume();
    const ended = new Promise((resolve) => program.on('exit', (status) => resolve(status)));
    const held = [];
    for (const fifo of waiting) {
      held.push(await heldByReader(fifo));
    }
    program.kill('SIGINT');
    // The jobs read their meshes once the cancel has come: their runs are
    // cancelled as they start.
    await sleep(1000);
    const mesh = readFileSync(join(sourceDir, 'examples/split_seam.obj'));
    for (const fd of held) {
      writeSync(fd, mesh);
      closeSync(fd);
    }
    assert.equal(await ended, 2, errors);
  });

  const statusOf = async (tab, path) => (await tableRows(tab)).find((cells) => cells[0] === path)?.[5];

  test('shows a check stopped at the match limit as not finished, with why', async () => {
    const { tab, problems } = await openPage(stoppedPath);
    assert.deepEqual(problems, []);
    assert.match(await statusOf(tab, limitName), /^not finished: stopped: .*too many duplicate edges to hold/);
    assert.match(await statusOf(tab, 'examples/split_seam.obj'), /^duplicates/);
    const summary = await tab.$eval('#summary', (p) => p.textContent);
    assert.match(summary, /^2 files, 2 objects: 1 object with duplicate edges \(2 pairs\); 2 objects with other findings; 1 check not finished\. The run is not whole\./);
    await tab.select('#status-filter', 'incomplete');
    assert.deepEqual((await tableRows(tab)).map((cells) => cells[0]), [limitName]);
    await tab.close();
  });

  test('shows cancelled checks as not finished, counts the files not checked, and never calls the run clean', async () => {
    const { tab, problems } = await openPage(cancelledPath, { draws: false });
    assert.deepEqual(problems, []);
    for (const fifo of waiting) {
      // Its own findings were made, and its view shows them.
      assert.match(await statusOf(tab, fifo), /^not finished: cancelled( show in 3D)?$/);
    }
    const summary = await tab.$eval('#summary', (p) => p.textContent);
    assert.match(summary, new RegExp(`; 2 checks not finished; ${others} files not checked: the run was cancelled\\. The run is not whole\\.`));
    assert.doesNotMatch(summary, /no duplicate edges/);
    assert.doesNotMatch((await tableRows(tab)).map((cells) => cells[5]).join('\n'), /clean/);
    await tab.close();
  });
});
