import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AUDIO_PREFERENCES_KEY } from '../../audio/audioPreferences';
import { LIBRARY_TAB_KEY } from '../../audio/libraryTab';
import { fakeAudioFactory, type FakeAudio } from '../../audio/testing/FakeAudio';
import { FocusAudioProvider } from '../../contexts/audio/FocusAudioProvider';
import { useFocusAudio, type FocusAudioService } from '../../contexts/audio/focusAudioContext';
import { SoundLibraryProvider } from '../../contexts/audio/SoundLibraryProvider';
import { useSoundLibrary, type SoundLibraryService } from '../../contexts/audio/soundLibraryContext';
import { LanguageProvider } from '../../contexts/LanguageContext';
import { useSoundLibraryOpener } from '../../contexts/shellServices';

const BASE = 'https://sounds.example.test/';

// The library's listing: null answers 404 (a library that publishes none).
const listing: { files: string[] | null } = { files: null };
beforeEach(() => {
  listing.files = null;
  vi.stubGlobal(
    'fetch',
    vi.fn(async () =>
      listing.files === null
        ? new Response('{}', { status: 404 })
        : new Response(JSON.stringify({ files: listing.files }), { status: 200 }),
    ),
  );
});
afterEach(() => vi.unstubAllGlobals());

const audio: { current: FocusAudioService | null } = { current: null };
const library: { current: SoundLibraryService | null } = { current: null };

function Probe() {
  audio.current = useFocusAudio();
  library.current = useSoundLibrary();
  return null;
}

function NavButton() {
  const open = useSoundLibraryOpener();
  return (
    <button type="button" onClick={() => open?.()}>
      Sounds
    </button>
  );
}

function renderLibrary(options: { base?: string; configure?: (element: FakeAudio, index: number) => void } = {}) {
  window.localStorage.setItem('deep-work-language', 'en');
  const elements = fakeAudioFactory(options.configure);
  const view = render(
    <StrictMode>
      <LanguageProvider>
        <FocusAudioProvider soundBaseUrl={options.base ?? BASE} createAudio={elements.create}>
          <SoundLibraryProvider>
            <Probe />
            <NavButton />
            <button type="button">Timer</button>
          </SoundLibraryProvider>
        </FocusAudioProvider>
      </LanguageProvider>
    </StrictMode>,
  );
  return { ...view, elements: elements.created };
}

async function openLibrary() {
  await userEvent.click(screen.getByRole('button', { name: 'Sounds' }));
  return screen.findByRole('dialog', { name: '[ SOUNDS ]' });
}

describe('sound library overlay', () => {
  it('marks every entry unavailable and says so when there is no library base', async () => {
    renderLibrary({ base: '  ' });
    const dialog = await openLibrary();
    expect(within(dialog).getByText('Sounds are unavailable right now. Try again later.')).toBeInTheDocument();
    for (const tab of ['Noise', 'Ambient', 'Lofi']) {
      await userEvent.click(within(dialog).getByRole('tab', { name: tab }));
      const entries = within(within(dialog).getByRole('tabpanel')).getAllByRole('button');
      expect(entries.length).toBeGreaterThan(0);
      for (const entry of entries) {
        expect(entry).toBeDisabled();
        expect(entry).toHaveTextContent('Unavailable');
      }
    }
    await act(async () => {
      expect(await audio.current!.selectSource('white-noise')).toBe(false);
    });
    expect(audio.current).toMatchObject({ status: 'error', error: 'audio-unavailable' });
  });

  it('offers as playable only what the library lists and lets a remembered missing track go', async () => {
    listing.files = ['noise/white-noise-v1.mp3', 'noise/pink-noise-v1.mp3', 'noise/brown-noise-v1.mp3', 'ambience/rain-v1.mp3'];
    window.localStorage.setItem(
      AUDIO_PREFERENCES_KEY,
      JSON.stringify({ volume: 50, isMuted: false, rememberLastSound: true, activeSourceId: 'coffee-shop' }),
    );
    renderLibrary();
    await waitFor(() => expect(audio.current?.activeSourceId).toBeNull());
    expect(fetch).toHaveBeenCalledWith('https://sounds.example.test/index.json', expect.anything());
    const dialog = await openLibrary();
    await userEvent.click(within(dialog).getByRole('tab', { name: 'Ambient' }));
    const panel = within(within(dialog).getByRole('tabpanel'));
    expect(panel.getByRole('button', { name: /Rain/ })).toBeEnabled();
    for (const name of [/Coffee/, /Waves/]) {
      expect(panel.getByRole('button', { name })).toBeDisabled();
      expect(panel.getByRole('button', { name })).toHaveTextContent('Unavailable offline');
    }
    await userEvent.click(within(dialog).getByRole('tab', { name: 'Noise' }));
    for (const entry of within(within(dialog).getByRole('tabpanel')).getAllByRole('button')) expect(entry).toBeEnabled();
    await userEvent.click(within(dialog).getByRole('tab', { name: 'Lofi' }));
    for (const entry of within(within(dialog).getByRole('tabpanel')).getAllByRole('button')) expect(entry).toBeDisabled();
  });

  it('gives the focus back to the opener when it closes', async () => {
    renderLibrary();
    const opener = screen.getByRole('button', { name: 'Sounds' });
    const dialog = await openLibrary();
    const close = within(dialog).getByRole('button', { name: 'Close sound selector' });
    await waitFor(() => expect(close).toHaveFocus());
    expect(document.body.style.overflow).toBe('hidden');
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    await waitFor(() => expect(opener).toHaveFocus());
    expect(document.body.style.overflow).toBe('');
  });

  it('toggles, giving the focus to the trigger it was opened with', async () => {
    renderLibrary();
    const trigger = screen.getByRole('button', { name: 'Timer' });
    screen.getByRole('button', { name: 'Sounds' }).focus();
    act(() => library.current!.toggleSoundLibrary(trigger));
    await screen.findByRole('dialog', { name: '[ SOUNDS ]' });
    expect(library.current!.isOpen).toBe(true);
    act(() => library.current!.toggleSoundLibrary());
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    await waitFor(() => expect(trigger).toHaveFocus());
  });

  it('plays a chosen entry, remembers the tab and opens on the playing group', async () => {
    const { elements } = renderLibrary();
    let dialog = await openLibrary();
    await userEvent.click(within(dialog).getByRole('tab', { name: 'Ambient' }));
    expect(window.localStorage.getItem(LIBRARY_TAB_KEY)).toBe('ambient');
    await userEvent.click(within(dialog).getByRole('button', { name: /Coffee Shop/ }));
    const entry = await within(dialog).findByRole('button', { name: /Coffee Shop.*Playing/ });
    expect(entry).toHaveAttribute('aria-pressed', 'true');
    expect(within(dialog).getByTestId('now-playing-name')).toHaveTextContent('Coffee Shop');
    expect(within(dialog).getByRole('button', { name: 'Pause sound' })).toBeEnabled();
    expect(elements.at(-1)!.src).toBe('https://sounds.example.test/ambience/coffee-shop-v1.mp3');

    window.localStorage.setItem(LIBRARY_TAB_KEY, 'lofi');
    await userEvent.keyboard('{Escape}');
    dialog = await openLibrary();
    expect(within(dialog).getByRole('tab', { name: 'Ambient' })).toHaveAttribute('aria-selected', 'true');

    await userEvent.click(within(dialog).getByRole('button', { name: 'Pause sound' }));
    await userEvent.keyboard('{Escape}');
    dialog = await openLibrary();
    expect(within(dialog).getByRole('tab', { name: 'Lofi' })).toHaveAttribute('aria-selected', 'true');
  });

  it('offers Try again after a track fails to load, and plays on retry', async () => {
    renderLibrary({
      configure: (element, index) => {
        // The first download fails the way a missing file does: play is refused and the element errs.
        if (index !== 0) return;
        element.nextPlay = new Error('The element has no supported sources.');
        element.error = { code: 4 } as MediaError;
      },
    });
    const dialog = await openLibrary();
    await userEvent.click(within(dialog).getByRole('button', { name: /White Noise/ }));
    const line = await within(dialog).findByRole('alert');
    expect(line).toHaveTextContent("This track couldn't be loaded. Try again.");
    await userEvent.click(within(line).getByRole('button', { name: 'Try again' }));
    await within(dialog).findByRole('button', { name: /White Noise.*Playing/ });
    expect(within(dialog).queryByRole('alert')).not.toBeInTheDocument();
  });
});

describe('focus audio service', () => {
  it('stores no source with remember off, so the next start selects nothing', async () => {
    const first = renderLibrary();
    await act(async () => {
      await audio.current!.selectSource('rain');
    });
    expect(JSON.parse(window.localStorage.getItem(AUDIO_PREFERENCES_KEY)!)).toMatchObject({ activeSourceId: 'rain' });
    act(() => audio.current!.setRememberLastSound(false));
    expect(JSON.parse(window.localStorage.getItem(AUDIO_PREFERENCES_KEY)!)).toMatchObject({
      rememberLastSound: false,
      activeSourceId: null,
    });
    first.unmount();

    renderLibrary();
    expect(audio.current).toMatchObject({ activeSourceId: null, status: 'off', rememberLastSound: false });
  });

  it('restores a remembered lo-fi collection position paused', () => {
    window.localStorage.setItem(
      AUDIO_PREFERENCES_KEY,
      JSON.stringify({ volume: 35, isMuted: true, collectionId: 'lofi-brix', currentTrackIndex: 2 }),
    );
    renderLibrary();
    expect(audio.current).toMatchObject({
      activeSourceId: 'lofi-brix-03',
      status: 'paused',
      isPlaying: false,
      volume: 35,
      isMuted: true,
    });
    expect(audio.current!.activeSource?.author).toBe('Lofi Brix');
  });

  it('survives the development remount and lets the element go once it is really gone', async () => {
    const view = renderLibrary();
    let played = false;
    await act(async () => {
      played = await audio.current!.selectSource('pink-noise');
    });
    expect(played).toBe(true);
    const [element] = view.elements;
    expect(element!.paused).toBe(false);
    view.unmount();
    await waitFor(() => expect(element!.src).toBe(''));
    expect(element!.paused).toBe(true);
  });
});
