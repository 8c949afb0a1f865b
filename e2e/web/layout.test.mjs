// Layout against the real server in narrow and wide windows: controls stay clear of the fixed chrome,
// texts are not cut, dialogs hold still while their content changes.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startApp, uniqueEmail } from './harness.mjs';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

async function signUp(page) {
  await page.clock.install();
  await page.goto('/login?mode=signup');
  await page.getByLabel('Display name').fill('Rui Lemos');
  await page.getByLabel('Email').fill(uniqueEmail());
  await page.getByLabel('Password').fill('correct-horse-1');
  await page.getByRole('button', { name: 'Create a free account' }).click();
  await page.waitForURL((url) => url.pathname === '/app');
}

test('at 700 px a control reached by keyboard is scrolled clear of the bottom bar', async () => {
  const page = await app.newPage();
  // Tall enough that "Start focus" is inside the window but behind the bar until scrolled.
  await page.setViewportSize({ width: 700, height: 1000 });
  await signUp(page);
  await page.goto('/timer');
  const start = page.getByRole('button', { name: 'Start focus' });
  await start.waitFor();
  await page.getByRole('button', { name: 'Break settings' }).focus();
  await page.keyboard.press('Tab');
  assert.equal(await start.evaluate((element) => element === document.activeElement), true);
  const button = await start.boundingBox();
  const bar = await page.getByRole('navigation', { name: 'Navigation' }).last().boundingBox();
  assert.ok(button.y + button.height <= bar.y, `button ends at ${button.y + button.height}, bar starts at ${bar.y}`);
});

/** Whether the strip shows its whole status: nothing cut or spilling out of the strip. */
async function stripStatus(page) {
  const strip = page.locator('[data-testid="global-mini-timer"][data-placement="sidebar"]');
  await strip.waitFor();
  return strip.evaluate((element) => {
    const status = element.querySelector('[data-testid="strip-status"]');
    const box = element.getBoundingClientRect();
    const text = status.getBoundingClientRect();
    return {
      text: status.textContent,
      whole: status.scrollWidth <= status.clientWidth && text.right <= box.right && text.left >= box.left,
    };
  });
}

test('the sidebar timer strip shows its whole status in every language', async () => {
  const page = await app.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await signUp(page);
  await page.goto('/timer');
  await page.getByRole('button', { name: 'Custom' }).click();
  await page.getByLabel('Custom duration in minutes').fill('1');
  await page.getByRole('button', { name: 'Start focus' }).click();
  await page.getByRole('heading', { name: 'Active session' }).waitFor();
  await page.clock.fastForward('01:05');
  await page.getByRole('button', { name: 'Start break' }).click();

  const expected = { en: 'Short break', pt: 'Pausa curta', es: 'Descanso corto' };
  for (const [language, status] of Object.entries(expected)) {
    await page.evaluate((code) => localStorage.setItem('deep-work-language', code), language);
    await page.goto('/app');
    assert.deepEqual(await stripStatus(page), { text: status, whole: true }, language);
  }
  // Paused, then the longest finished-phase texts, drawn in the same strip.
  for (const status of ['Enfoque completado', 'Descanso completado', 'Pausa concluída', 'Focus complete']) {
    const shown = await page.locator('[data-testid="global-mini-timer"][data-placement="sidebar"]').evaluate((element, text) => {
      const target = element.querySelector('[data-testid="strip-status"]');
      target.textContent = text;
      return target.scrollWidth <= target.clientWidth && target.getBoundingClientRect().right <= element.getBoundingClientRect().right;
    }, status);
    assert.equal(shown, true, status);
  }
});

test('settings and sounds keep one box while their tabs and the goal form change', async () => {
  const page = await app.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await signUp(page);
  const box = async (dialog) => {
    const { x, y, width, height } = await dialog.boundingBox();
    return { x, y, width, height };
  };

  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  const settings = page.getByRole('dialog');
  await settings.getByRole('tablist').waitFor();
  const opened = await box(settings);
  for (const tab of ['Daily Goal', 'Data', 'Shortcuts', 'Preferences', 'Daily Goal']) {
    await settings.getByRole('tab', { name: tab }).click();
    assert.deepEqual(await box(settings), opened, tab);
  }
  for (const mode of ['Flexible Goal', 'Fixed Goal']) {
    await settings.getByRole('button', { name: mode }).click();
    assert.deepEqual(await box(settings), opened, mode);
  }
  await page.keyboard.press('Escape');
  await settings.waitFor({ state: 'detached' });

  await page.getByRole('button', { name: 'Sounds', exact: true }).click();
  const sounds = page.getByRole('dialog');
  await sounds.getByRole('tablist').waitFor();
  const soundsOpened = await box(sounds);
  for (const tab of ['Ambient', 'Lofi', 'Noise']) {
    await sounds.getByRole('tab', { name: tab }).click();
    assert.deepEqual(await box(sounds), soundsOpened, tab);
  }
});

/** WCAG contrast ratio of two computed colours ("rgb(r, g, b)"). */
function contrast(foreground, background) {
  const luminance = (text) => {
    const [r, g, b] = text.match(/[\d.]+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(foreground), luminance(background)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

test('the theme list shows every theme without scrolling, and the picked name stays readable', async () => {
  const page = await app.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await signUp(page);
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  const dialog = page.getByRole('dialog');
  const picker = dialog.getByRole('button', { name: /VISUAL THEME/ });
  for (const theme of ['Forest Canopy', 'Espresso Warmth', 'Paper', 'Oatmeal & Latte', 'Obsidian Glow']) {
    await picker.click();
    const list = dialog.getByRole('listbox');
    const fits = await list.evaluate((element) => element.scrollHeight <= element.clientHeight);
    assert.equal(fits, true, 'the list scrolls');
    const last = await dialog.getByRole('option', { name: 'Obsidian Glow' }).boundingBox();
    const shown = await list.boundingBox();
    assert.ok(last.y + last.height <= shown.y + shown.height, 'Obsidian Glow is cut');
    // Read in the first frame after the choice: the label must not fade in from the old theme's colour.
    const option = await dialog.getByRole('option', { name: theme }).elementHandle();
    const colours = await picker.evaluate(async (button, chosen) => {
      chosen.click();
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      const label = button.querySelector('span');
      let surface = label;
      while (surface && getComputedStyle(surface).backgroundColor.match(/rgba\(.*, 0\)$|transparent/)) {
        surface = surface.parentElement;
      }
      return {
        name: label.textContent,
        text: getComputedStyle(label).color,
        background: getComputedStyle(surface).backgroundColor,
      };
    }, option);
    assert.equal(colours.name, theme);
    const settled = await picker.evaluate(async (button) => {
      await new Promise((resolve) => setTimeout(resolve, 600));
      return getComputedStyle(button.querySelector('span')).color;
    });
    assert.equal(colours.text, settled, `${theme}: the label shows an earlier theme's colour`);
    const ratio = contrast(colours.text, colours.background);
    assert.ok(ratio >= 4.5, `${theme}: contrast ${ratio.toFixed(2)} (${colours.text} on ${colours.background})`);
  }
});

test("the server's root page is styled and leads to sign-in and sign-up", async () => {
  for (const [locale, path, signIn, create] of [
    ['en-US', '/', 'Sign in', 'Create account'],
    ['en-US', '/es', 'Iniciar sesión', 'Crear cuenta'],
    ['pt-BR', '/', 'Entrar', 'Criar conta'],
  ]) {
    const page = await app.newPage({ locale });
    await page.goto(path);
    const enter = page.getByRole('link', { name: signIn, exact: true });
    await enter.waitFor();
    const look = await page.evaluate(() => {
      const card = document.querySelector('[data-public-page] .dw-card');
      return {
        card: card ? getComputedStyle(card).backgroundColor : null,
        page: getComputedStyle(document.body).backgroundColor,
        headings: [...document.querySelectorAll('h1')].map((h) => h.textContent),
      };
    });
    assert.notEqual(look.card, null, 'no card');
    assert.notEqual(look.card, look.page, 'the card is not drawn');
    assert.deepEqual(look.headings, ['VELTUMO']);
    await page.getByRole('link', { name: create, exact: true }).click();
    await page.waitForURL((url) => url.pathname === '/login' && url.searchParams.get('mode') === 'signup');
    await page.getByRole('button', { name: /Create a free account|Criar uma conta|Crear una cuenta/ }).waitFor();
    await page.goto(path);
    await enter.click();
    await page.waitForURL((url) => url.pathname === '/login' && url.search === '');
  }
});
