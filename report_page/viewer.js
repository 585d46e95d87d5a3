// The report page: the table of files and objects, and the 3D view of the
// object chosen in it. Everything it shows comes from the data block of the
// page; it loads nothing.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';

const COLOURS = {
  background: 0x16191f,
  other: 0x7d8799,
  duplicate: 0xff3b30,
  chosen: 0xffd60a,
  'reversed-copies': 0x32d2ff,
  'doubled-faces': 0x30d158,
  'unwelded-vertices': 0xff5ce6,
  'zero-length-edges': 0xbf8cff,
};
// The program's own findings, by the names of the data, in the order the
// view draws them: each over those before it, the duplicates over them all.
// An unwelded group's vertices lie on one another, and often under the end
// of a duplicate or of a zero-length edge: their larger dot stays visible as
// a ring around the smaller ones.
const FINDINGS = {
  'unwelded-vertices': { label: 'unwelded vertices', one: 'group', many: 'groups', table: ['unwelded vertex group', 'unwelded vertex groups'], pointSize: 11 },
  'doubled-faces': { label: 'doubled faces', one: 'pair', many: 'pairs', table: ['doubled face pair', 'doubled face pairs'], pointSize: 5 },
  'reversed-copies': { label: 'reversed copies', one: 'pair', many: 'pairs', table: ['reversed copy', 'reversed copies'], pointSize: 5 },
  'zero-length-edges': { label: 'zero-length edges', one: 'edge', many: 'edges', table: ['zero-length edge', 'zero-length edges'], pointSize: 5 },
};
const FINDING_ORDER = Object.keys(FINDINGS);
// Pairs are listed this many at a time: a list of thousands of rows would
// make the page slow to open for nothing.
const PAIRS_AT_ONCE = 200;
// While the view turns, only this many of the other edges are drawn: the
// data orders them so that any first part of them is an even spread. Drawn
// on the processor, as browsers without a usable GPU do, 200,000 lines take
// some 120 ms a frame, 50,000 about 30 ms.
const OTHER_EDGES_WHILE_TURNING = 50000;
// The ends of the duplicate edges get a dot, so that a few of them stand out
// in a large mesh; past this many the lines are plenty to see, and the dots
// would cost more than the lines.
const MARKED_DUPLICATES_AT_MOST = 10000;
// How long the view waits, after the last move, before it draws every edge.
const SETTLE_MS = 200;

const report = JSON.parse(document.getElementById('report-data').textContent);
const numberText = (n) => n.toLocaleString('en');
const plural = (n, one, many) => `${numberText(n)} ${n === 1 ? one : many}`;

function decode(base64, ArrayType) {
  let bytes;
  if (typeof Uint8Array.fromBase64 === 'function') {
    bytes = Uint8Array.fromBase64(base64);
  } else {
    const text = atob(base64);
    bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) {
      bytes[i] = text.charCodeAt(i);
    }
  }
  return new ArrayType(bytes.buffer, bytes.byteOffset, bytes.byteLength / ArrayType.BYTES_PER_ELEMENT);
}

// One row per object, and one for each file that failed.
const rows = [];
for (const file of report.files) {
  if (file.error !== null) {
    rows.push({ file: file.path, object: null, edges: null, pairs: null, findings: null, found: null, status: 'failed', error: file.error, view: null });
  }
  for (const object of file.objects) {
    const counts = Object.values(object.findings);
    // The findings' column sorts by how many there are in all, and is empty
    // where --checks named none.
    const found = counts.length === 0 ? null : counts.reduce((sum, n) => sum + n, 0);
    let status = 'clean';
    // A check that did not finish is never called clean: its counts are
    // only what it found before it stopped.
    if (object.incomplete !== null) {
      status = 'incomplete';
    } else if (object.pairs > 0) {
      status = 'duplicates';
    } else if (found > 0) {
      status = 'findings';
    }
    rows.push({
      file: file.path,
      object: object.fullName,
      edges: object.edges,
      pairs: object.pairs,
      findings: object.findings,
      found,
      status,
      error: object.incomplete,
      view: object.view,
    });
  }
}

// "2 reversed copies, 1 doubled face pair" for the findings with a count.
function findingsText(findings) {
  return Object.entries(findings)
    .filter(([, count]) => count > 0)
    .map(([name, count]) => plural(count, ...FINDINGS[name].table))
    .join(', ');
}

function showSummary() {
  const objects = rows.filter((row) => row.status !== 'failed');
  const withDuplicates = objects.filter((row) => row.pairs > 0);
  const incomplete = objects.filter((row) => row.status === 'incomplete').length;
  const pairs = withDuplicates.reduce((sum, row) => sum + row.pairs, 0);
  const failed = rows.length - objects.length;
  const whole = incomplete === 0 && failed === 0 && report.filesNotChecked === 0;
  const withFindings = objects.filter((row) => row.found > 0).length;
  let text = `${plural(report.files.length, 'file', 'files')}, ${plural(objects.length, 'object', 'objects')}: `;
  if (withDuplicates.length > 0) {
    text += `${plural(withDuplicates.length, 'object', 'objects')} with duplicate edges (${plural(pairs, 'pair', 'pairs')})`;
  } else {
    // Only a whole run can say there are none.
    text += whole ? 'no duplicate edges' : 'none with duplicate edges so far';
  }
  if (withFindings > 0) {
    text += `; ${plural(withFindings, 'object', 'objects')} with other findings`;
  }
  if (incomplete > 0) {
    text += `; ${plural(incomplete, 'check', 'checks')} not finished`;
  }
  if (failed > 0) {
    text += `; ${plural(failed, 'file', 'files')} could not be checked`;
  }
  if (report.filesNotChecked > 0) {
    text += `; ${plural(report.filesNotChecked, 'file', 'files')} not checked: the run was cancelled`;
  }
  if (!whole) {
    text += '. The run is not whole';
  }
  text += `. Threshold ${report.threshold}.`;
  document.getElementById('summary').textContent = text;
}

// The table: sorted by one column at a time, filtered by text and status.
const table = {
  body: document.querySelector('#objects tbody'),
  filter: document.getElementById('filter'),
  statusFilter: document.getElementById('status-filter'),
  count: document.getElementById('row-count'),
  sortKey: null,
  descending: false,
  shownView: null,
};

function compareRows(a, b, key) {
  const x = a[key];
  const y = b[key];
  if (x === y) {
    return 0;
  }
  // Empty cells go last whichever way the column is sorted.
  if (x === null) {
    return table.descending ? -1 : 1;
  }
  if (y === null) {
    return table.descending ? 1 : -1;
  }
  return typeof x === 'number' ? x - y : x.localeCompare(y, 'en', { numeric: true });
}

function makeCell(text, className) {
  const cell = document.createElement('td');
  cell.textContent = text;
  if (className) {
    cell.className = className;
  }
  return cell;
}

// A path or a name, which may be longer than the window is wide: it wraps
// anywhere (page.css), and the whole of it is on hover too.
function makeNameCell(text) {
  const cell = makeCell(text, 'name');
  cell.title = text;
  return cell;
}

function statusCell(row) {
  if (row.status === 'incomplete') {
    return makeCell(`not finished: ${row.error}`, 'failed');
  }
  return makeCell(row.status);
}

function makeRow(row) {
  const tr = document.createElement('tr');
  tr.dataset.status = row.status;
  tr.append(makeNameCell(row.file));
  tr.append(makeNameCell(row.object ?? '\u2014'));
  tr.append(makeCell(row.edges === null ? '' : numberText(row.edges), 'number'));
  tr.append(makeCell(row.pairs === null ? '' : numberText(row.pairs), 'number'));
  tr.append(makeCell(row.findings === null ? '' : findingsText(row.findings)));
  if (row.status === 'failed') {
    tr.append(makeCell(`failed: ${row.error}`, 'failed'));
  } else if (row.view === null) {
    tr.append(statusCell(row));
  } else {
    const cell = statusCell(row);
    cell.append(' ');
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'show in 3D';
    button.addEventListener('click', () => {
      showView(row.view);
      document.getElementById('view').scrollIntoView({ behavior: 'smooth', block: 'start' });
    });
    cell.append(button);
    tr.append(cell);
    if (row.view === table.shownView) {
      tr.classList.add('shown');
    }
  }
  return tr;
}

function showTable() {
  const needle = table.filter.value.trim().toLowerCase();
  const status = table.statusFilter.value;
  let shown = rows.filter((row) => {
    // An object with duplicates may have other findings too.
    const kept = status === 'findings' ? row.found > 0 : row.status === status;
    if (status !== '' && !kept) {
      return false;
    }
    return needle === '' || [row.file, row.object, row.error].some((text) => text !== null && text.toLowerCase().includes(needle));
  });
  if (table.sortKey !== null) {
    shown = shown.slice().sort((a, b) => {
      const order = compareRows(a, b, table.sortKey);
      return table.descending ? -order : order;
    });
  }
  table.body.replaceChildren(...shown.map(makeRow));
  table.count.textContent = `${numberText(shown.length)} of ${numberText(rows.length)} rows`;
}

for (const th of document.querySelectorAll('#objects th')) {
  th.querySelector('button').addEventListener('click', () => {
    const key = th.dataset.key;
    table.descending = table.sortKey === key ? !table.descending : false;
    table.sortKey = key;
    for (const other of document.querySelectorAll('#objects th')) {
      other.setAttribute('aria-sort', other === th ? (table.descending ? 'descending' : 'ascending') : 'none');
    }
    showTable();
  });
}
table.filter.addEventListener('input', showTable);
table.statusFilter.addEventListener('change', showTable);

// The 3D view: one renderer, showing one object at a time.
const canvas = document.getElementById('canvas');
const view = {
  renderer: null,
  scene: new THREE.Scene(),
  camera: new THREE.PerspectiveCamera(45, 1, 0.01, 100),
  controls: null,
  drawn: null,
  otherLines: null,
  // What the legend shows or hides, by kind: 'duplicate', 'other', or a
  // finding's name; each a group of the scene.
  parts: new Map(),
  // The kinds the user hid, kept from one object to the next.
  hidden: new Set(),
  turning: false,
  settle: null,
  othersDrawn: 0,
  chosen: null,
  index: null,
  data: null,
  frames: 0,
  renderPending: false,
};

function makeRenderer() {
  try {
    view.renderer = new THREE.WebGLRenderer({ canvas, antialias: true });
  } catch {
    const message = document.createElement('p');
    message.className = 'view-unavailable';
    message.textContent = 'The 3D view needs WebGL, which this browser does not offer. The table and the pairs are complete without it.';
    canvas.replaceWith(message);
    return false;
  }
  view.renderer.setPixelRatio(window.devicePixelRatio);
  view.scene.background = new THREE.Color(COLOURS.background);
  view.controls = new OrbitControls(view.camera, canvas);
  view.controls.zoomToCursor = true;
  view.controls.addEventListener('change', requestRender);
  view.controls.addEventListener('start', () => {
    clearTimeout(view.settle);
    view.turning = true;
  });
  view.controls.addEventListener('end', () => {
    clearTimeout(view.settle);
    view.settle = setTimeout(() => {
      view.turning = false;
      requestRender();
    }, SETTLE_MS);
  });
  new ResizeObserver(fitCanvas).observe(canvas);
  fitCanvas();
  return true;
}

function fitCanvas() {
  const width = canvas.clientWidth;
  const height = canvas.clientHeight;
  if (width === 0 || height === 0) {
    return;
  }
  view.renderer.setSize(width, height, false);
  view.camera.aspect = width / height;
  view.camera.updateProjectionMatrix();
  requestRender();
}

function requestRender() {
  if (view.renderPending) {
    return;
  }
  view.renderPending = true;
  requestAnimationFrame(() => {
    view.renderPending = false;
    // Near and far follow the distance to the point turned around, so that
    // a pair a millionth of the object's size can be looked at from close by.
    const distance = view.camera.position.distanceTo(view.controls.target);
    view.camera.near = distance / 1000;
    view.camera.far = view.camera.position.length() + 4 * view.data.radius;
    view.camera.updateProjectionMatrix();
    const others = view.otherLines.geometry.index.count / 2;
    view.othersDrawn = view.turning ? Math.min(others, OTHER_EDGES_WHILE_TURNING) : others;
    view.otherLines.geometry.setDrawRange(0, 2 * view.othersDrawn);
    view.renderer.render(view.scene, view.camera);
    view.frames += 1;
  });
}

// Every material is drawn as transparent, those on top at full opacity: the
// renderer draws transparent parts after all opaque ones, whatever their
// order, so an opaque finding's edge would lie under the other edges' copy
// of it.
function lineMaterial(colour, onTop) {
  return new THREE.LineBasicMaterial({
    color: colour,
    depthTest: !onTop,
    depthWrite: false,
    transparent: true,
    opacity: onTop ? 1 : 0.6,
  });
}

function pointMaterial(colour, size = 5) {
  return new THREE.PointsMaterial({ color: colour, size, sizeAttenuation: false, depthTest: false, depthWrite: false, transparent: true });
}

// Lines, and points if asked, over the given vertex pairs, drawn over the
// rest when `order` is above 0. Returns the lines.
function addEdges(group, position, lines, colour, order, withPoints) {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', position);
  geometry.setIndex(new THREE.BufferAttribute(lines, 1));
  const parts = [new THREE.LineSegments(geometry, lineMaterial(colour, order > 0))];
  if (withPoints) {
    parts.push(new THREE.Points(geometry, pointMaterial(colour)));
  }
  for (const part of parts) {
    // One mesh that fills the view: culling it would save nothing, and the
    // bounds to cull by would cost a pass over every position.
    part.frustumCulled = false;
    part.renderOrder = order;
    group.add(part);
  }
  return parts[0];
}

function disposeGroup(group) {
  if (group === null) {
    return;
  }
  view.scene.remove(group);
  group.traverse((part) => {
    part.geometry?.dispose();
    part.material?.dispose();
  });
}

function decodeView(data) {
  const pairs = data.pairs;
  const decoded = {
    offset: data.offset,
    radius: data.radius,
    positions: decode(data.positions, Float32Array),
    lines: decode(data.lines, Uint32Array),
    duplicateEdges: decode(data.duplicateEdges, Int32Array),
    findings: data.findings.map((finding) => ({
      name: finding.name,
      items: finding.items,
      lines: decode(finding.lines, Uint32Array),
      points: decode(finding.points, Uint32Array),
    })),
    pairEdges: decode(pairs.edges, Int32Array),
    pairFileVertices: decode(pairs.fileVertices, Float64Array),
    pairLines: decode(pairs.lines, Float64Array),
    pairDifferences: decode(pairs.differences, Float64Array),
    pairCount: pairs.count,
    lineOfEdge: new Map(),
  };
  decoded.duplicateEdges.forEach((edge, line) => decoded.lineOfEdge.set(edge, line));
  return decoded;
}

function showView(index) {
  const section = document.getElementById('view');
  section.hidden = false;
  if (view.renderer === null && !makeRenderer()) {
    return;
  }
  const raw = report.views[index];
  view.index = index;
  view.data = decodeView(raw);
  table.shownView = index;
  showTable();

  disposeGroup(view.drawn);
  view.drawn = new THREE.Group();
  view.parts.clear();
  const part = (kind) => {
    const group = new THREE.Group();
    view.parts.set(kind, group);
    view.drawn.add(group);
    return group;
  };
  const position = new THREE.BufferAttribute(view.data.positions, 3);
  const duplicateCount = view.data.duplicateEdges.length;
  view.otherLines = addEdges(part('other'), position, view.data.lines.subarray(2 * duplicateCount), COLOURS.other, 0, false);
  for (const finding of view.data.findings) {
    addFinding(part(finding.name), position, finding);
  }
  const duplicateOrder = 2 + FINDING_ORDER.length;
  addEdges(part('duplicate'), position, view.data.lines.subarray(0, 2 * duplicateCount), COLOURS.duplicate, duplicateOrder,
    duplicateCount <= MARKED_DUPLICATES_AT_MOST);
  for (const [kind, group] of view.parts) {
    group.visible = !view.hidden.has(kind);
  }
  // The chosen pair's two edges, filled in when a pair is chosen.
  view.chosen = new THREE.Group();
  addEdges(view.chosen, position, new Uint32Array(4), COLOURS.chosen, duplicateOrder + 1, true);
  view.chosen.visible = false;
  view.drawn.add(view.chosen);
  view.scene.add(view.drawn);

  const owner = rows.find((row) => row.view === index);
  document.getElementById('view-heading').textContent = `${owner.file}: ${owner.object}`;
  document.getElementById('view-note').textContent = drawnText(raw, duplicateCount);
  showLegend(owner, raw);
  showPairList(owner.pairs);
  showWholeObject();
}

// A finding's lines, with a dot at their ends (a zero-length edge has no
// length to see), and its points, in its colour over the other edges.
function addFinding(group, position, finding) {
  const colour = COLOURS[finding.name];
  const order = 1 + FINDING_ORDER.indexOf(finding.name);
  addEdges(group, position, finding.lines, colour, order, finding.lines.length / 2 <= MARKED_DUPLICATES_AT_MOST);
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', position);
  geometry.setIndex(new THREE.BufferAttribute(finding.points, 1));
  const points = new THREE.Points(geometry, pointMaterial(colour, FINDINGS[finding.name].pointSize));
  points.frustumCulled = false;
  points.renderOrder = order;
  group.add(points);
}

// One entry for each kind the view draws, with its count, and a checkbox
// that shows or hides it; the findings that were not checked have none.
function showLegend(owner, raw) {
  const legend = document.getElementById('legend');
  const entry = (kind, text, shown) => {
    const item = document.createElement('li');
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.dataset.kind = kind;
    box.checked = shown && !view.hidden.has(kind);
    box.disabled = !shown;
    box.addEventListener('change', () => {
      if (box.checked) {
        view.hidden.delete(kind);
      } else {
        view.hidden.add(kind);
      }
      view.parts.get(kind).visible = box.checked;
      requestRender();
    });
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = colourText(COLOURS[kind]);
    label.append(box, swatch, text);
    item.append(label);
    return item;
  };
  const items = [entry('duplicate', `duplicate edges: ${plural(owner.pairs, 'pair', 'pairs')}`, view.data.duplicateEdges.length > 0)];
  for (const finding of raw.findings) {
    const words = FINDINGS[finding.name];
    const count = owner.findings[finding.name];
    let text = `${words.label}: ${plural(count, words.one, words.many)}`;
    if (finding.items < count) {
      text += ` (the first ${numberText(finding.items)} drawn)`;
    }
    items.push(entry(finding.name, text, finding.items > 0));
  }
  items.push(entry('other', 'other edges', raw.otherEdgesDrawn > 0));
  const chosen = document.createElement('li');
  const swatch = document.createElement('span');
  swatch.className = 'swatch';
  swatch.style.background = colourText(COLOURS.chosen);
  chosen.append(swatch, 'chosen pair');
  items.push(chosen);
  legend.replaceChildren(...items);
}

const colourText = (colour) => `#${colour.toString(16).padStart(6, '0')}`;

function drawnText(raw, duplicateCount) {
  let text;
  if (raw.otherEdgesDrawn === raw.otherEdges && duplicateCount === 0) {
    text = `All ${numberText(raw.otherEdges)} edges drawn.`;
  } else if (raw.otherEdgesDrawn === raw.otherEdges) {
    text = `All ${numberText(duplicateCount + raw.otherEdges)} edges drawn, the ${numberText(duplicateCount)} duplicate edges in red.`;
  } else {
    text = `Drawn: the ${numberText(duplicateCount)} duplicate edges, and ${numberText(raw.otherEdgesDrawn)} of the ` +
      `${numberText(raw.otherEdges)} other edges (those that touch a duplicate or a finding first, then an even sample of the rest).`;
  }
  if (raw.otherEdgesDrawn > OTHER_EDGES_WHILE_TURNING) {
    text += ` While the view turns, ${numberText(OTHER_EDGES_WHILE_TURNING)} of the other edges are drawn.`;
  }
  if (raw.undrawable > 0) {
    text += ` ${numberText(raw.undrawable)} edges with an end that is not a finite number, or lies too far out to draw, are left out.`;
  }
  return text;
}

function pairText(pair) {
  const data = view.data;
  const edges = [data.pairEdges[2 * pair], data.pairEdges[2 * pair + 1]];
  const vertices = data.pairFileVertices.subarray(4 * pair, 4 * pair + 4);
  const lines = [data.pairLines[2 * pair], data.pairLines[2 * pair + 1]];
  const difference = data.pairDifferences[pair];
  let detail = `vertices ${vertices[0]}\u2013${vertices[1]} and ${vertices[2]}\u2013${vertices[3]}`;
  if (lines[0] > 0 && lines[1] > 0) {
    detail += `, lines ${lines[0]} and ${lines[1]}`;
  }
  detail += `, difference ${Number(difference.toPrecision(3))}`;
  return { title: `edges ${edges[0]} and ${edges[1]}`, detail };
}

function showPairList(pairsFound) {
  const list = document.getElementById('pair-list');
  const more = document.getElementById('more-pairs');
  const count = view.data.pairCount;
  list.replaceChildren();
  if (pairsFound === 0) {
    document.getElementById('pairs-note').textContent = 'No duplicate edges.';
  } else {
    document.getElementById('pairs-note').textContent = count === pairsFound
      ? 'Choose a pair to look at it.'
      : `The first ${numberText(count)} of ${numberText(pairsFound)} pairs. Choose a pair to look at it.`;
  }
  const listMore = () => {
    const start = list.children.length;
    const end = Math.min(count, start + PAIRS_AT_ONCE);
    for (let pair = start; pair < end; ++pair) {
      const { title, detail } = pairText(pair);
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = title;
      button.addEventListener('click', () => choosePair(pair, item));
      const small = document.createElement('span');
      small.className = 'pair-detail';
      small.textContent = detail;
      item.append(button, small);
      list.append(item);
    }
    more.hidden = end === count;
    more.textContent = `Show ${numberText(Math.min(PAIRS_AT_ONCE, count - end))} more`;
  };
  more.onclick = listMore;
  listMore();
}

function lookAt(target, distance) {
  const direction = view.camera.position.clone().sub(view.controls.target);
  if (direction.lengthSq() === 0 || !Number.isFinite(direction.lengthSq())) {
    direction.set(0.6, 0.5, 1);
  }
  direction.normalize();
  view.controls.target.copy(target);
  view.camera.position.copy(target).addScaledVector(direction, distance);
  view.controls.update();
  requestRender();
}

function distanceToShow(radius) {
  return radius / Math.sin(THREE.MathUtils.degToRad(view.camera.fov) / 2);
}

function showWholeObject() {
  view.camera.position.set(0.6, 0.5, 1);
  view.controls.target.set(0, 0, 0);
  lookAt(new THREE.Vector3(0, 0, 0), 1.1 * distanceToShow(view.data.radius));
}

// Frames the pair and draws it in the colour of the chosen pair.
function choosePair(pair, item) {
  const data = view.data;
  const ends = [];
  for (const edge of [data.pairEdges[2 * pair], data.pairEdges[2 * pair + 1]]) {
    const line = data.lineOfEdge.get(edge);
    ends.push(data.lines[2 * line], data.lines[2 * line + 1]);
  }
  const box = new THREE.Box3();
  const point = new THREE.Vector3();
  for (const vertex of ends) {
    box.expandByPoint(point.fromArray(data.positions, 3 * vertex));
  }
  const chosenEnds = view.chosen.children[0].geometry.index;
  chosenEnds.array.set(ends);
  chosenEnds.needsUpdate = true;
  view.chosen.visible = true;

  for (const other of document.querySelectorAll('#pair-list li.chosen')) {
    other.classList.remove('chosen');
  }
  item.classList.add('chosen');
  // However short the pair, it is shown from a distance at which its
  // surroundings can still be told apart.
  const radius = Math.max(box.getSize(point).length() / 2, data.radius / 500);
  lookAt(box.getCenter(new THREE.Vector3()), 3 * distanceToShow(radius));
}

document.getElementById('whole-object').addEventListener('click', showWholeObject);

// What the page shows, for tools that check it: the object in view, the
// frames drawn and how many other edges the last one drew, and the camera,
// whose matrices map a position of the data, less `offset`, to the canvas.
window.tessarinView = {
  state() {
    return {
      view: view.index,
      frames: view.frames,
      otherEdgesDrawn: view.othersDrawn,
      shown: Object.fromEntries([...view.parts].map(([kind, group]) => [kind, group.visible])),
      offset: view.data?.offset ?? null,
      projection: view.camera.projectionMatrix.toArray(),
      world: view.camera.matrixWorldInverse.toArray(),
      canvas: canvas.getBoundingClientRect().toJSON(),
    };
  },
};

showSummary();
showTable();
if (report.views.length > 0) {
  showView(0);
}
document.body.dataset.ready = 'true';
