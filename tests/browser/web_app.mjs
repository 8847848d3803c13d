// The web app in a real browser: Debian's Chromium, driven by playwright-core. A student logs in
// by phone, is refused a bad score beside its field, saves a good one, sees the band counts the
// API gives, filters to one band, opens an explanation with its chart, tries a what-if,
// generates a form, reorders it by dragging, sees its odds (each entry's landing and the slide)
// and a check finding beside the entries, activates it and downloads its XLSX; an administrator
// then freezes the student, whose next request lands on the login page. Nothing is requested from anywhere but the service, no cookie is set.
//
//   node web_app.mjs <baseUrl> <artifactDir> <phone> <password> <category> <adminUser> <adminPassword>
//
// Exit status 0 when every check passed; 1 with a message naming the failed step otherwise.
// Screenshots (desktop 1280 px and phone 375 px) go to <artifactDir>, on failure too.
import { mkdtempSync, mkdirSync, rmSync, existsSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const CHROMIUM = '/usr/bin/chromium';
const RUN_TIMEOUT_MS = 180_000;
const STEP_TIMEOUT_MS = 20_000;
const DESKTOP = { width: 1280, height: 900 };
const PHONE = { width: 375, height: 812 };
const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
const BANDS = [
  ['hard', '难录取'],
  ['risky', '可冲击'],
  ['stable', '较稳妥'],
  ['safe', '可保底'],
  ['unknown', '无法评估'],
];

class CheckFailed extends Error {}
function fail(message) {
  throw new CheckFailed(message);
}

// The form item whose label starts with `label`.
function field(page, label) {
  return page.locator('.el-form-item').filter({ has: page.locator('.el-form-item__label', { hasText: label }) });
}

async function choose(page, label, text) {
  await field(page, label).locator('.el-select').click();
  await page.keyboard.type(text);
  await page.locator('.el-select-dropdown__item:visible', { hasText: text }).first().click();
}

// Waits for transitions and notices to end, so screenshots show settled pages.
async function settle(page) {
  await page.waitForFunction(
    () => !document.querySelector('.el-message, [class*="-enter-active"], [class*="-leave-active"]'),
    null,
    { timeout: STEP_TIMEOUT_MS },
  );
}

async function shoot(page, dir, name) {
  await settle(page);
  await page.setViewportSize(DESKTOP);
  await page.screenshot({ path: join(dir, `${name}-desktop.png`), fullPage: true });
  await page.setViewportSize(PHONE);
  // Narrow pages must not scroll sideways: everything fits the phone's width.
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth);
  await page.screenshot({ path: join(dir, `${name}-phone.png`), fullPage: true });
  await page.setViewportSize(DESKTOP);
  if (overflow > PHONE.width + 1) fail(`${name}: the page is ${overflow} px wide at ${PHONE.width} px`);
}

// The API's own answer, asked with the page's token: what the page must show.
async function apiFromPage(page, path) {
  return page.evaluate(async (p) => {
    const s = JSON.parse(sessionStorage.getItem('artadvisor.session'));
    const r = await fetch('/api' + p, { headers: { Authorization: 'Bearer ' + s.token } });
    return (await r.json()).data;
  }, path);
}

async function main() {
  const [baseUrl, dir, phone, password, category, adminUser, adminPassword] = process.argv.slice(2);
  if (!adminPassword) fail('usage: node web_app.mjs <baseUrl> <artifactDir> <phone> <password> <category> <adminUser> <adminPassword>');
  if (!existsSync(CHROMIUM)) fail(`${CHROMIUM} is missing: install Debian's chromium package`);
  mkdirSync(dir, { recursive: true });
  rmSync(join(dir, 'web-app-failure.png'), { force: true });

  let step = 'launching Chromium';
  const userDataDir = mkdtempSync(join(tmpdir(), 'artadvisor-webapp-'));
  let context;
  const pageErrors = [];
  const foreign = [];
  let page;
  try {
    context = await chromium.launchPersistentContext(userDataDir, {
      executablePath: CHROMIUM,
      headless: true,
      args: CHROMIUM_ARGS,
      viewport: DESKTOP,
      acceptDownloads: true,
      timeout: STEP_TIMEOUT_MS,
    });
    context.on('request', (req) => {
      const url = req.url();
      if (!url.startsWith(baseUrl) && !url.startsWith('data:') && !url.startsWith('blob:')) foreign.push(url);
    });
    page = context.pages()[0] ?? (await context.newPage());
    page.setDefaultTimeout(STEP_TIMEOUT_MS);
    page.on('pageerror', (err) => pageErrors.push(String(err)));
    try {
      step = 'opening a deep link without a login';
      const res = await page.goto(`${baseUrl}/recommend`);
      if (!res || res.status() !== 200) fail(`/recommend answered ${res ? res.status() : 'nothing'}`);
      await page.locator('.login-card').waitFor();
      if (new URL(page.url()).pathname !== '/login') fail(`without a login the page is ${page.url()}`);

      step = 'logging in by phone';
      await page.getByPlaceholder('请输入手机号').fill(phone);
      await page.locator('input[type="password"]').fill(password);
      await page.locator('.login-button').click();
      await page.locator('.score-form').waitFor();

      step = 'a refused score shows the API message beside its field';
      await choose(page, '考试省份', '北京');
      await choose(page, '专业类别', category);
      await page.locator('.el-radio', { hasText: '文科' }).click();
      for (const s of ['历史', '政治', '地理']) await page.locator('.el-checkbox', { hasText: s }).click();
      await field(page, '专业（统考）成绩').locator('input').fill('900');
      await field(page, '文化成绩').locator('input').fill('480');
      await field(page, '外语成绩').locator('input').fill('100');
      await field(page, '语文成绩').locator('input').fill('100');
      await page.locator('button[data-action="save-score"]').click();
      const fieldError = field(page, '专业（统考）成绩').locator('.field-error');
      await fieldError.waitFor();
      const refusal = await fieldError.innerText();
      if (!refusal.includes('0-300')) fail(`the refusal beside the field reads "${refusal}"`);

      step = 'saving a good score';
      await field(page, '专业（统考）成绩').locator('input').fill('228');
      await page.locator('button[data-action="save-score"]').click();
      await page.locator('.score-history .el-table__row', { hasText: category }).waitFor();
      await page.locator('.score-history .el-tag', { hasText: '当前' }).waitFor();
      const saved = await page.locator('.score-history .el-table__row', { hasText: category }).innerText();
      if (!/\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}/.test(saved)) fail(`the history row shows no save time: ${saved}`);

      step = 'the band counts are the API\'s';
      await page.locator('.app-nav a', { hasText: '推荐专业' }).click();
      await page.locator('.major-row').first().waitFor();
      const listed = await apiFromPage(page, '/user/major/list?page=1&size=1');
      const counts = listed.list.probCount;
      for (const [key] of BANDS) {
        const shown = await page.locator(`[data-band="${key}"] .band-count`).innerText();
        if (Number(shown) !== counts[key]) fail(`tab ${key} shows ${shown}, the API counts ${counts[key]}`);
      }
      if (listed.list.total !== 5) fail(`the API lists ${listed.list.total} majors, expected the 5 seeded`);

      step = 'filtering to one band';
      await page.locator('[data-band="risky"]').click();
      await page.waitForFunction(
        (n) => {
          const rows = [...document.querySelectorAll('.major-row')];
          return rows.length === n && rows.every((r) => r.innerText.includes('可冲击'));
        },
        counts.risky,
      );

      step = 'opening the explanation';
      await page.locator('.major-row button[data-action="explain"]').first().click();
      const summary = page.locator('.el-drawer .explain-summary');
      await summary.waitFor();
      if (!(await summary.innerText()).includes('录取')) fail('the explanation has no summary');
      await page.locator('.el-drawer .explain-chart canvas').waitFor();
      if ((await page.locator('.el-drawer .explain-steps li').count()) === 0) fail('no steps shown');
      await settle(page);
      await page.screenshot({ path: join(dir, 'web-app-explain-desktop.png') });
      await page.keyboard.press('Escape');
      await page.locator('.el-drawer').waitFor({ state: 'hidden' });

      step = 'trying a what-if';
      await page.locator('[data-band=""]').click();
      await page.locator('button[data-action="what-if"]').click();
      await page.locator('[data-field="whatif-professional"] input').fill('260');
      await page.locator('button[data-action="simulate"]').click();
      await page.locator('.whatif-counts').waitFor();
      await page.locator('.whatif-row').first().waitFor();
      const tried = await page.locator('.whatif-counts .el-table__row').allInnerTexts();
      // Each row reads band, current count, what-if count.
      if (tried.every((r) => { const c = r.split(/\s+/); return c[1] === c[2]; })) fail(`a higher score changed no count: ${tried.join(' | ')}`);
      await shoot(page, dir, 'web-app-recommend');

      step = 'generating a form';
      await page.locator('.app-nav a', { hasText: '我的志愿单' }).click();
      await page.locator('button[data-action="generate"]').click();
      await page.locator('button[data-action="generate-confirm"]').click();
      await page.locator('.entry-row[data-entry="2"]').waitFor();

      step = 'reordering by dragging';
      const names = () => page.locator('.form-editor .entry-name').allInnerTexts();
      const before = await names();
      await page.locator('.entry-row[data-entry="2"]').dragTo(page.locator('.entry-row[data-entry="1"]'));
      const moved = await names();
      if (moved[0] !== before[1] || moved[1] !== before[0]) fail(`drag gave ${moved.join(' | ')} from ${before.join(' | ')}`);
      await page.locator('button[data-action="save-form"]').click();
      await page.waitForFunction(() => !document.body.innerText.includes('有未保存的修改'));
      const formId = (await apiFromPage(page, '/user/volunteer/list?page=1&size=1')).list[0].id;
      const stored = await apiFromPage(page, `/user/volunteer/${formId}`);
      if (!before[1].endsWith(stored.entries[0].majorName)) fail(`the saved order starts with ${stored.entries[0].majorName}, not ${before[1]}`);

      step = 'the saved form shows its odds';
      // The odds are asked again after the save: each entry's landing beside it and the slide.
      await page.waitForFunction(
        (n) => document.querySelectorAll('.form-editor .entry-landing').length === n && document.querySelector('.odds-slide'),
        stored.entries.length,
      );
      const odds = await apiFromPage(page, `/user/volunteer/${formId}/odds`);
      const landings = await page.locator('.form-editor .entry-row').evaluateAll((rows) =>
        rows.map((r) => Number(r.querySelector('.entry-landing')?.dataset.landing)),
      );
      landings.forEach((p, i) => {
        if (!(p >= 0 && p <= 1)) fail(`entry ${i + 1} shows the landing ${p}`);
        const answered = odds.landing.find((l) => l.indexs === i + 1);
        if (!answered || answered.landingProbability !== p) fail(`entry ${i + 1} shows ${p}, the API answers ${answered && answered.landingProbability}`);
      });
      const slide = Number(await page.locator('.odds-slide').getAttribute('data-slide'));
      if (!(slide >= 0 && slide <= 1) || slide !== odds.slideProbability) fail(`the slide shown is ${slide}, the API answers ${odds.slideProbability}`);
      const slideText = await page.locator('.odds-slide').innerText();
      if (slideText !== `${(slide * 100).toFixed(1)}%`) fail(`the slide reads "${slideText}"`);

      step = 'seeing a check finding beside the entries';
      const finding = page.locator('.entry-finding').first();
      await finding.waitFor();
      const findings = await apiFromPage(page, `/user/volunteer/${formId}/check`);
      if (!findings.length || !(await finding.innerText()).includes(findings[0].message)) fail('the finding shown is not the check\'s');

      step = 'activating the form';
      await page.locator('button[data-action="activate"]').click();
      await page.locator('.form-editor .el-tag', { hasText: '使用中' }).waitFor();

      step = 'downloading the XLSX';
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        page.locator('button[data-action="export-xlsx"]').click(),
      ]);
      const file = join(dir, 'web-app-form.xlsx');
      await download.saveAs(file);
      if (!download.suggestedFilename().endsWith('.xlsx')) fail(`the download is named ${download.suggestedFilename()}`);
      if (readFileSync(file).subarray(0, 2).toString() !== 'PK') fail('the download is no XLSX (zip) file');
      await shoot(page, dir, 'web-app-form');

      step = 'the token lives in sessionStorage only';
      if ((await context.cookies()).length) fail('the app set a cookie');
      if (page.url().includes(JSON.parse(await page.evaluate(() => sessionStorage.getItem('artadvisor.session'))).token)) fail('the token is in the URL');

      step = 'an administrator freezes the student';
      const admin = await context.newPage();
      admin.setDefaultTimeout(STEP_TIMEOUT_MS);
      await admin.goto(`${baseUrl}/`);
      await admin.locator('.el-tabs__item', { hasText: '管理员登录' }).click();
      await admin.getByPlaceholder('请输入用户名').fill(adminUser);
      await admin.locator('input[type="password"]').fill(adminPassword);
      await admin.locator('.login-button').click();
      await admin.locator('.user-table').waitFor();
      await admin.locator('input[data-field="user-keyword"], [data-field="user-keyword"] input').first().fill(phone);
      await admin.keyboard.press('Enter');
      const row = admin.locator('.user-table .el-table__row', { hasText: phone });
      await row.waitFor();
      await row.locator('button[data-action="freeze"]').click();
      await row.locator('.el-tag', { hasText: '已冻结' }).waitFor();
      await shoot(admin, dir, 'web-app-admin-users');

      step = 'the administrator\'s tables and status pages';
      await admin.locator('.app-nav a', { hasText: '招生数据' }).click();
      await admin.locator('.resource-table .el-table__row').first().waitFor();
      await shoot(admin, dir, 'web-app-admin-tables');
      await admin.locator('.app-nav a', { hasText: '服务状态' }).click();
      await admin.locator('.el-descriptions', { hasText: '/readyz' }).locator('td', { hasText: /^ok$/ }).first().waitFor();
      await shoot(admin, dir, 'web-app-admin-status');
      await admin.close();

      step = 'the frozen student\'s next request lands on the login page';
      await page.bringToFront();
      await page.locator('.app-nav a', { hasText: '推荐专业' }).click();
      await page.locator('.login-card').waitFor();
      if (await page.evaluate(() => sessionStorage.getItem('artadvisor.session'))) fail('the session outlived the 401');

      if (foreign.length) fail(`requests left the service: ${foreign.join(', ')}`);
      console.log(`ok: counts ${JSON.stringify(counts)}; form ${formId} reordered, checked, activated, exported`);
    } catch (err) {
      await page.screenshot({ path: join(dir, 'web-app-failure.png'), fullPage: true }).catch(() => {});
      throw err;
    }
  } catch (err) {
    const detail = err instanceof CheckFailed ? err.message : err.stack || String(err);
    const errors = pageErrors.length ? `\npage errors:\n  ${pageErrors.join('\n  ')}` : '';
    throw new CheckFailed(`${step}: ${detail}${errors}`);
  } finally {
    if (context) await context.close().catch(() => {});
    rmSync(userDataDir, { recursive: true, force: true });
  }
}

const deadline = setTimeout(() => {
  console.error(`web app check: no result within ${RUN_TIMEOUT_MS / 1000} s`);
  process.exit(1);
}, RUN_TIMEOUT_MS);

main().then(
  () => {
    clearTimeout(deadline);
    process.exit(0);
  },
  (err) => {
    clearTimeout(deadline);
    console.error(`web app check failed: ${err.message}`);
    process.exit(1);
  },
);
