// The odds map in headless Chromium: `orvanta odds-map` draws a grid whose
// every cell is shown with its chance and expected loss on hover, contour
// lines lie inside the grid, and the page has no error.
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
const svg = path.join(work, 'odds-map.svg');
const args = ['odds-map', '--base-unit', '0.1', '--initial-balance', '100', '--goal', '20',
  '--max-loss', '60', '--steps', '12', '--prog', '3', '--mode', 'Conservative', '--out', svg];
execFileSync(emulator || program, emulator ? [program, ...args] : args, { stdio: 'ignore' });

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
  check(errors.length === 0, `no error on the page (${errors.join('; ')})`);
} finally {
  await browser.close();
}
