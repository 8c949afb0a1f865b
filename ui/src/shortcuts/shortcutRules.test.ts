import { describe, expect, it } from 'vitest';
import { bindingFromKeyPress, isBrowserReserved, type KeyPress } from './bindingText';
import { parseCustomBindings } from './customBindings';
import { findClash, withoutGlobalClashes } from './globalClashes';
import { keyCaps } from './keyCaps';
import { recordedPress } from './recordedPress';
import { resolveKeymap } from './shortcutActions';

const press = (key: string, held: Partial<KeyPress> = {}): KeyPress => ({
  key,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...held,
});

const GLOBALS = { toggleTimer: 'Ctrl+Alt+Space', openVeltumo: 'Ctrl+Alt+S', toggleMiniTimer: 'Ctrl+Alt+M' };

describe('binding text of a key press', () => {
  it.each([
    [press(' '), ' '],
    [press('Unidentified', { code: 'Space' }), ' '],
    [press('Spacebar'), ' '],
    [press('?', { shiftKey: true }), '?'],
    [press('S', { shiftKey: true }), 'shift+s'],
    [press('1', { shiftKey: true }), 'shift+1'],
    [press('M', { ctrlKey: true, altKey: true, shiftKey: true, metaKey: true }), 'ctrl+alt+shift+meta+m'],
    [press('ArrowUp', { shiftKey: true }), 'ArrowUp'],
    [press('F5', { ctrlKey: true }), 'ctrl+F5'],
    [press('+', { ctrlKey: true }), 'ctrl++'],
  ])('%o gives %j', (pressed, binding) => {
    expect(bindingFromKeyPress(pressed)).toBe(binding);
  });
});

describe('what the recorder makes of a press', () => {
  it.each([
    [press('Escape'), { kind: 'cancel' }],
    [press('Shift', { shiftKey: true }), { kind: 'wait' }],
    [press('Control', { ctrlKey: true }), { kind: 'wait' }],
    [press('Tab'), { kind: 'protected' }],
    [press('CapsLock'), { kind: 'protected' }],
    [press('s', { ctrlKey: true }), { kind: 'reserved' }],
    [press('F', { metaKey: true, shiftKey: true }), { kind: 'reserved' }],
    [press('Enter'), { kind: 'reserved' }],
    [press('s', { altKey: true }), { kind: 'binding', binding: 'alt+s' }],
    [press('k', { ctrlKey: true }), { kind: 'binding', binding: 'ctrl+k' }],
  ])('%o → %o', (pressed, outcome) => {
    expect(recordedPress(pressed)).toEqual(outcome);
  });

  it.each(['', 'ctrl+', 'alt', 'shift+Shift', 'ctrl+R', 'meta+w', 'ctrl+t', 'ctrl+p'])(
    'refuses %j as browser-reserved',
    (binding) => expect(isBrowserReserved(binding)).toBe(true),
  );

  it.each(['alt+s', 'ctrl+k', 'shift+r', 's', '?', 'ctrl++'])('accepts %j', (binding) =>
    expect(isBrowserReserved(binding)).toBe(false),
  );
});

describe('key caps', () => {
  it.each([
    [' ', ['Space']],
    ['shift+s', ['SHIFT', 'S']],
    ['ctrl+alt+meta+ArrowLeft', ['CTRL', 'ALT', 'CMD', '←']],
    ['Escape', ['ESC']],
    ['ctrl++', ['CTRL', '+']],
    ['+', ['+']],
    ['Ctrl+Alt+Space', ['CTRL', 'ALT', 'SPACE']],
    ['Super+Enter', ['CMD', 'ENTER']],
    ['', ['—']],
  ])('%j shows %j', (binding, caps) => {
    expect(keyCaps(binding, 'Space')).toEqual(caps);
  });
});

describe('loading the stored custom bindings', () => {
  it.each([
    { name: 'not JSON', stored: '{', keep: {} },
    { name: 'an array', stored: '["x"]', keep: {} },
    { name: 'null', stored: 'null', keep: {} },
    {
      name: 'empty, non-text, reserved and unknown values are dropped; a stored default is kept',
      stored: JSON.stringify({ skip: '', toggleZen: 5, goReports: 'ctrl+s', closeModal: 'Escape', nope: 'q', openLegend: 'l' }),
      keep: { closeModal: 'Escape', openLegend: 'l' },
    },
    {
      name: 'two actions on "x": the later one goes back to its default',
      stored: JSON.stringify({ skip: 'x', toggleZen: 'x' }),
      keep: { skip: 'x' },
    },
    {
      name: 'a custom binding on a later default: the custom one goes',
      stored: JSON.stringify({ skip: 'z' }),
      keep: {},
    },
    {
      name: 'a chain: dropping one repeat reveals the next',
      stored: JSON.stringify({ playPause: 'n', skip: 'z', toggleZen: 'd' }),
      keep: {},
    },
  ])('$name', ({ stored, keep }) => {
    expect(parseCustomBindings(stored)).toEqual(keep);
  });

  it('resolves skip "x" and toggleZen "z" from a stored pair on "x"', () => {
    const keymap = resolveKeymap(parseCustomBindings(JSON.stringify({ skip: 'x', toggleZen: 'x' })));
    expect([keymap.skip, keymap.toggleZen]).toEqual(['x', 'z']);
  });
});

describe('clashes', () => {
  it.each([
    { binding: 'z', globals: null, clash: 'toggleZen' },
    { binding: 'Shift+S', globals: null, clash: 'toggleSounds' },
    { binding: 'n', globals: null, clash: null },
    { binding: 'ctrl+alt+ ', globals: GLOBALS, clash: 'global:toggle-timer' },
    { binding: 'ctrl+alt+m', globals: GLOBALS, clash: 'global:toggle-mini-timer' },
    { binding: 'ctrl+alt+m', globals: null, clash: null },
  ])('skip on $binding clashes with $clash', ({ binding, globals, clash }) => {
    expect(findClash('skip', binding, {}, globals)).toBe(clash);
  });

  it('drops custom bindings that land on a global accelerator, unless the default does too', () => {
    const custom = { goReports: 'ctrl+alt+m', skip: 'k', togglePip: 'ctrl+alt+s' };
    expect(withoutGlobalClashes(custom, GLOBALS)).toEqual({ skip: 'k' });
    const onPip = { ...GLOBALS, toggleMiniTimer: 'Alt+P' };
    expect(withoutGlobalClashes({ togglePip: 'alt+p' }, onPip)).toEqual({ togglePip: 'alt+p' });
    const untouched = { skip: 'k' };
    expect(withoutGlobalClashes(untouched, GLOBALS)).toBe(untouched);
  });
});
