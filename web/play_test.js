#!/usr/bin/env node
// Plays the web build in headless Chromium and checks it: the page is served on
// 127.0.0.1, opened at a phone's portrait size with touch, the game autoplays
// for a while after a real tap and a real drag on its stick (touch events sent
// over the DevTools protocol), then a screenshot is taken, and the page is
// reloaded. It fails when the page logs an error or throws, when the game
// never draws, when the picture is black or flat, when the player never moves,
// when the sound does not start after the first touch, when the reloaded
// page does not go on from the area the first one reached (progress is kept in
// the browser), or when, reloaded as on a phone of pixel ratio 3, the canvas is
// not drawn at the capped ratio of 2.
//
//   node web/play_test.js <folder with sinkhole.html> <output folder> [seconds]
//
// Writes <output>/web.png and <output>/web.log, prints the figures (time to the
// first frame, frame times) as one JSON line, and exits 0 when every check holds.
// Only node's own modules: the DevTools protocol runs over a pipe, not a socket.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const { spawn } = require('child_process');

const [binDir, outDir, secondsArg] = process.argv.slice(2);
if (!binDir || !outDir) {
  console.error('usage: play_test.js <folder with sinkhole.html> <output folder> [seconds]');
  process.exit(2);
}
const playSeconds = Number(secondsArg || 20);
const width = 360, height = 640;  // CSS pixels of a small phone, portrait
fs.mkdirSync(outDir, { recursive: true });
const logLines = [];
const errors = [];
function note(line) { logLines.push(line); }
function error(line) { errors.push(line); note('ERROR ' + line); }

// --- the page, served from the build folder on the loopback interface only ---
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png' };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '');
  const file = path.resolve(binDir, name);
  // Nothing outside the build folder is served.
  if (path.relative(path.resolve(binDir), file).startsWith('..') || !fs.existsSync(file) ||
      !fs.statSync(file).isFile()) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                       'Cache-Control': 'no-store' });
  fs.createReadStream(file).pipe(res);
});

// --- Chromium over the DevTools pipe (fd 3 in, fd 4 out, NUL-separated JSON) ---
let browser = null;
let nextId = 1;
const pending = new Map();
const listeners = [];
function send(method, params = {}, sessionId) {
  const id = nextId++;
  const message = { id, method, params };
  if (sessionId) message.sessionId = sessionId;
  browser.stdio[3].write(JSON.stringify(message) + '\0');
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject, method }));
}
// The first two cores this process may run on ("0,1"), or null where that is
// not known or taskset is missing (the browser then runs on all of them).
function twoCores() {
  let allowed;
  try {
    allowed = /Cpus_allowed_list:\s*(\S+)/.exec(fs.readFileSync('/proc/self/status', 'utf8'));
  } catch (e) {
    return null;
  }
  if (!allowed || !['/usr/bin/taskset', '/bin/taskset'].some((t) => fs.existsSync(t))) return null;
  const cpus = [];
  for (const range of allowed[1].split(',')) {
    const [first, last] = range.split('-').map(Number);
    for (let c = first; c <= (last === undefined ? first : last) && cpus.length < 2; ++c) cpus.push(c);
  }
  return cpus.length ? cpus.join(',') : null;
}

function startBrowser() {
  const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
  const args = [
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--remote-debugging-pipe', `--user-data-dir=${path.resolve(outDir, 'profile')}`,
    '--no-first-run', '--no-default-browser-check', '--disable-extensions', '--disable-sync',
    '--disable-background-networking', '--disable-component-update', '--mute-audio',
    // Containers often give /dev/shm a few megabytes only.
    '--disable-dev-shm-usage',
    // As a phone's browser: sound only after a touch.
    '--autoplay-policy=user-gesture-required',
    `--window-size=${width},${height}`, 'about:blank',
  ];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  // SwiftShader's rasterising threads spin on every core they are given: held to
  // two, the browser draws about a third fewer frames for half the CPU time.
  const cores = twoCores();
  browser = cores ? spawn('taskset', ['-c', cores, chromium, ...args], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] })
                  : spawn(chromium, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  browser.stderr.on('data', () => {});  // Chromium's own chatter is not the game's log
  let buffer = '';
  browser.stdio[4].on('data', (chunk) => {
    buffer += chunk.toString('utf8');
    let end;
    while ((end = buffer.indexOf('\0')) >= 0) {
      const message = JSON.parse(buffer.slice(0, end));
      buffer = buffer.slice(end + 1);
      if (message.id && pending.has(message.id)) {
        const p = pending.get(message.id);
        pending.delete(message.id);
        if (message.error) p.reject(new Error(`${p.method}: ${message.error.message}`));
        else p.resolve(message.result);
      } else if (message.method) {
        for (const l of listeners) l(message);
      }
    }
  });
  browser.on('exit', (code) => {
    for (const p of pending.values()) p.reject(new Error(`chromium exited (${code}) during ${p.method}`));
    pending.clear();
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- PNG reading, enough for the screenshots Chromium writes (8-bit RGB/RGBA) ---
function decodePng(buffer) {
  let pos = 8, w = 0, h = 0, colorType = 0, depth = 0;
  const idat = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const type = buffer.toString('ascii', pos + 4, pos + 8);
    const data = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      w = data.readUInt32BE(0); h = data.readUInt32BE(4); depth = data[8]; colorType = data[9];
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + length;
  }
  if (depth !== 8 || (colorType !== 2 && colorType !== 6)) throw new Error(`PNG of depth ${depth}, colour type ${colorType}`);
  const channels = colorType === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = w * channels;
  const pixels = Buffer.alloc(h * stride);
  for (let y = 0; y < h; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 255;
    }
  }
  return { w, h, channels, pixels };
}

// How much of the picture is lit, and how many colours it has (quantised).
function describePicture(png) {
  let lit = 0;
  const colours = new Set();
  const n = png.w * png.h;
  for (let i = 0; i < n; ++i) {
    const r = png.pixels[i * png.channels], g = png.pixels[i * png.channels + 1], b = png.pixels[i * png.channels + 2];
    if (r + g + b > 48) ++lit;
    colours.add(((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
  }
  return { litFraction: lit / n, colours: colours.size };
}

function median(values) {
  if (values.length === 0) return NaN;
  const s = [...values].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

async function main() {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/sinkhole.html?autoplay&seed=7`;
  note(`page ${url}`);
  startBrowser();

  const targets = await send('Target.getTargets');
  const page = targets.targetInfos.find((t) => t.type === 'page');
  if (!page) throw new Error('chromium opened no page');
  const { sessionId } = await send('Target.attachToTarget', { targetId: page.targetId, flatten: true });
  const call = (method, params) => send(method, params, sessionId);
  listeners.push((m) => {
    if (m.sessionId !== sessionId) return;
    if (m.method === 'Runtime.consoleAPICalled') {
      const text = m.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
      if (m.params.type === 'error' || m.params.type === 'assert') error(`console: ${text}`);
      else note(text);
    } else if (m.method === 'Runtime.exceptionThrown') {
      const d = m.params.exceptionDetails;
      error(`exception: ${d.exception ? d.exception.description : d.text}`);
    } else if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error') {
      error(`browser: ${m.params.entry.text} ${m.params.entry.url || ''}`);
    }
  });
  await call('Runtime.enable');
  await call('Log.enable');
  await call('Page.enable');
  await call('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: true });
  await call('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  const evaluate = async (expression) => {
    const r = await call('Runtime.evaluate', { expression, returnByValue: true });
    return r.result.value;
  };

  // Every vibration the page asks for is counted (the browser's own call still runs).
  await call('Page.addScriptToEvaluateOnNewDocument', { source: `(function() {
    const vibrate = navigator.vibrate ? navigator.vibrate.bind(navigator) : null;
    window.sinkholeVibrations = 0;
    navigator.vibrate = function(pattern) { window.sinkholeVibrations++; return vibrate ? vibrate(pattern) : true; };
  })();` });

  const navigated = Date.now();
  await call('Page.navigate', { url });
  // The shell page counts the frames the game runs (Module.postMainLoop).
  let frames = null;
  while (Date.now() - navigated < 180000) {
    frames = await evaluate('window.sinkholeFrames || null');
    if (frames && frames.count > 0) break;
    if (errors.length) break;
    await sleep(100);
  }
  if (!frames || frames.count === 0) throw new Error('the game drew no frame within 180 s');
  note(`first frame after ${frames.first.toFixed(0)} ms`);

  // A real tap (it starts the level and lets the page make sound), then a drag on the stick.
  const touch = (type, points) => call('Input.dispatchTouchEvent', { type, touchPoints: points });
  await touch('touchStart', [{ x: width / 2, y: height * 0.7 }]);
  await sleep(80);
  await touch('touchEnd', []);
  await sleep(1500);
  await touch('touchStart', [{ x: width / 2, y: height * 0.75 }]);
  for (let i = 1; i <= 20; ++i) {
    await touch('touchMove', [{ x: width / 2 + 3 * i, y: height * 0.75 - 2 * i }]);
    await sleep(50);
  }
  await touch('touchEnd', []);
  const audio = await evaluate('(window.Module && Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : "none"');
  note(`sound after the first touches: ${audio}`);

  const started = Date.now();
  while (Date.now() - started < playSeconds * 1000 && errors.length === 0) await sleep(250);
  frames = await evaluate('window.sinkholeFrames');
  const vibrations = await evaluate('window.sinkholeVibrations');

  const shot = await call('Page.captureScreenshot', { format: 'png' });
  const png = Buffer.from(shot.data, 'base64');
  fs.writeFileSync(path.join(outDir, 'web.png'), png);
  const picture = describePicture(decodePng(png));

  const positions = logLines.filter((l) => /\[autoplay\].*player at/.test(l))
    .map((l) => /player at \(([-\d.]+), ([-\d.]+)\)/.exec(l)).filter(Boolean).map((m) => `${m[1]},${m[2]}`);
  const moved = new Set(positions).size > 1;

  // The reloaded page starts in the area the first one saved.
  const areaLine = /is current \(area index (\d+)\)/;
  const reached = Math.max(0, ...logLines.map((l) => areaLine.exec(l)).filter(Boolean).map((m) => Number(m[1])));
  // Reloaded as on a phone of pixel ratio 3: the game draws at the capped ratio 2.
  const before = logLines.length;
  await call('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 3, mobile: true });
  await call('Page.reload', { ignoreCache: true });
  let resumed = null;
  const reloaded = Date.now();
  while (resumed === null && Date.now() - reloaded < 90000 && errors.length === 0) {
    const m = logLines.slice(before).map((l) => areaLine.exec(l)).find(Boolean);
    if (m) resumed = Number(m[1]);
    else await sleep(200);
  }

  const canvas = await evaluate('(function() { const c = document.getElementById("canvas"); return c ? [c.width, c.height] : null; })()');

  const figures = {
    firstFrameMs: Math.round(frames.first),
    frames: frames.count,
    frameIntervalMedianMs: Number(median(frames.intervals).toFixed(1)),
    frameWorkMedianMs: Number(median(frames.work).toFixed(1)),
    litFraction: Number(picture.litFraction.toFixed(3)),
    colours: picture.colours,
    sound: audio,
    playerPositions: new Set(positions).size,
    areaReached: reached,
    areaAfterReload: resumed,
    vibrations,
    canvasAtRatio3: canvas ? canvas.join('x') : null,
  };

  if (picture.litFraction < 0.2) error(`the screenshot is nearly black (${(picture.litFraction * 100).toFixed(1)}% lit)`);
  if (picture.colours < 16) error(`the screenshot is flat (${picture.colours} colours)`);
  if (!moved) error(`the player never moved (${positions.length} position lines)`);
  if (audio !== 'running') error(`the sound did not start after the first touch (audio context: ${audio})`);
  if (reached < 1) error('the pilot reached no second area: nothing to find again after the reload');
  else if (resumed === null) error('the reloaded page never started an area');
  else if (resumed < reached) error(`the reloaded page started in area ${resumed}, not in ${reached} where the first one was`);
  if (!canvas || canvas[0] !== 2 * width || canvas[1] !== 2 * height) {
    error(`at a pixel ratio of 3 the canvas is ${canvas ? canvas.join('x') : 'missing'}, not ${2 * width}x${2 * height} (the ratio capped at 2)`);
  }
  if (logLines.some((l) => /^\[(error|critical)\]/.test(l))) error('the game logged an error');
  return figures;
}

const watchdog = setTimeout(() => {
  error('the test took longer than 300 s');
  finish(null);
}, 300000);

let finished = false;
function finish(figures) {
  if (finished) return;
  finished = true;
  clearTimeout(watchdog);
  fs.writeFileSync(path.join(outDir, 'web.log'), logLines.join('\n') + '\n');
  if (figures) console.log(JSON.stringify(figures));
  for (const e of errors) console.error(`play_test: ${e}`);
  const done = () => {
    server.close();
    fs.rmSync(path.join(outDir, 'profile'), { recursive: true, force: true });
    process.exit(errors.length === 0 && figures ? 0 : 1);
  };
  if (browser && browser.exitCode === null) {
    browser.once('exit', done);
    send('Browser.close').catch(() => {});
    setTimeout(() => { browser.kill('SIGKILL'); }, 5000);
  } else {
    done();
  }
}

main().then(finish, (e) => { error(e.message); finish(null); });
