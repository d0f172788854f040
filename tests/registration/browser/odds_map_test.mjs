// The odds map in headless Chromium: `orvanta odds-map` draws a grid whose
// every cell is shown with its chance and expected loss on hover, contour
// lines lie inside the grid and, as the browser lays out the text, never
// pass through a cell's figures (on the 5 x 5 map of the help as on the
// 12 x 12 one), and the page has no error.
//
//   node odds_map_test.mjs <orvanta> <unused> <work dir> [emulator]
//
// Chromium: $ORVANTA_CHROMIUM.

import { execFileSync } from 'node:child_process';
import { mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const [program, , work, emulator] = process.argv.slice(2);

function check(condition, what) {
  if (!condition) throw new Error(`check failed: ${what}`);
  console.log(`ok: ${what}`);
}

rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });
// Draws the map of a grid of `steps` a side (the 60 loss limit) into `name`.
function draw(name, steps, maxLoss) {
  const file = path.join(work, name);
  const args = ['odds-map', '--base-unit', '0.1', '--initial-balance', '100', '--goal', '20',
    '--max-loss', maxLoss, '--steps', steps, '--prog', '3', '--mode', 'Conservative', '--out', file];
  execFileSync(emulator || program, emulator ? [program, ...args] : args, { stdio: 'ignore' });
  return file;
}
const svg = draw('odds-map.svg', '12', '60');
// The map of the help's example.
const helpSvg = draw('odds-map-help.svg', '5', '80');

// The points of each contour line, every half pixel along it, that lie in
// the box the browser gives a text of a cell.
async function linesThroughFigures(page) {
  return page.evaluate(() => {
    const boxes = [...document.querySelectorAll('g.cell-figures text')].map((t) => t.getBBox());
    const found = [];
    for (const line of document.querySelectorAll('path.contour')) {
      const length = line.getTotalLength();
      for (let at = 0; at <= length; at += 0.5) {
        const p = line.getPointAtLength(at);
        for (const b of boxes) {
          if (p.x > b.x && p.x < b.x + b.width && p.y > b.y && p.y < b.y + b.height) {
            found.push(`${p.x.toFixed(1)},${p.y.toFixed(1)}`);
          }
        }
      }
    }
    return { figures: boxes.length, found };
  });
}

const browser = await chromium.launch({ executablePath: process.env.ORVANTA_CHROMIUM });
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(pathToFileURL(svg).href);
  const cells = page.locator('rect.cell');
  check((await cells.count()) === 144, 'the map draws 12 x 12 cells');
  const titles = await cells.locator('title').allTextContents();
  check(titles.every((t) => /^goal [0-9.]+, loss limit [0-9.]+: goal reached [0-9.]+ %, expected loss -?[0-9.]+$/.test(t)),
    'every cell tells its chance and expected loss on hover');
  const chances = await cells.evaluateAll((rects) => rects.map((r) => Number(r.dataset.chance)));
  check(chances.some((c) => c > 0.5) && chances.some((c) => c < 0.5), 'the chances cross 50 %');
  const contours = page.locator('path.contour');
  check((await contours.count()) > 0, 'contour lines are drawn');
  const grid = await page.locator('g.cells').boundingBox();
  const lines = await contours.evaluateAll((paths) => paths.map((p) => {
    const box = p.getBoundingClientRect();
    return [box.left, box.top, box.right, box.bottom];
  }));
  check(lines.every(([l, t, r, b]) => l >= grid.x - 1 && t >= grid.y - 1 &&
    r <= grid.x + grid.width + 1 && b <= grid.y + grid.height + 1), 'the contours lie inside the grid');
  await cells.first().hover();
  for (const [file, side] of [[svg, 12], [helpSvg, 5]]) {
    await page.goto(pathToFileURL(file).href);
    const { figures, found } = await linesThroughFigures(page);
    check(figures === 2 * side * side, `the ${side} x ${side} map writes each cell's two figures`);
    check((await page.locator('path.contour').count()) > 0, `the ${side} x ${side} map draws contours`);
    check(found.length === 0,
      `no contour line of the ${side} x ${side} map passes through a figure (${found.slice(0, 5).join(' ')})`);
  }
  check(errors.length === 0, `no error on the page (${errors.join('; ')})`);
} finally {
  await browser.close();
}
