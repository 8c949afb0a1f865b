import { describe, expect, it } from 'vitest';
import { AUDIO_LOAD_ERROR, AUDIO_UNAVAILABLE, FocusAudioEngine } from './FocusAudioEngine';
import { buildSoundCatalog } from './soundCatalog';
import { fakeAudioFactory, type FakeAudio } from './testing/FakeAudio';

const BASE = 'https://sounds.example.test/bucket';

interface SetupOptions {
  base?: string;
  initialSourceId?: string | null;
  volume?: number;
  configure?: (element: FakeAudio, index: number) => void;
}

function setup(options: SetupOptions = {}) {
  const audio = fakeAudioFactory(options.configure);
  const engine = new FocusAudioEngine({
    catalog: buildSoundCatalog(options.base ?? BASE),
    initialSourceId: options.initialSourceId ?? null,
    initialVolume: options.volume ?? 50,
    createAudio: audio.create,
    // Fade steps run back to back; their count and values are what matters here.
    sleep: () => Promise.resolve(),
  });
  return { engine, created: audio.created };
}

function released(element: FakeAudio): boolean {
  return element.paused && element.src === '' && element.listenerCount() === 0 && element.loads > 0;
}

describe('FocusAudioEngine', () => {
  it('plays a selected source through a fresh element and fades it up in five steps', async () => {
    const { engine, created } = setup({ volume: 40 });
    expect(await engine.selectSource('rain')).toBe(true);
    const [element] = created;
    expect(element).toBeDefined();
    expect(element!.src).toBe(`${BASE}/ambience/rain-v1.mp3`);
    expect(element!.preload).toBe('metadata');
    expect(element!.loop).toBe(true);
    expect(element!.volumes[0]).toBe(0);
    expect(element!.volumes.slice(-5).map((v) => Math.round(v * 100))).toEqual([8, 16, 24, 32, 40]);
    expect(engine.getState()).toMatchObject({
      activeSourceId: 'rain',
      sourceType: 'track',
      status: 'playing',
      isPlaying: true,
      error: null,
    });
  });

  it('serializes quick selections: the second plays and the first element is released', async () => {
    const { engine, created } = setup();
    const first = engine.selectSource('white-noise');
    const second = engine.selectSource('brown-noise');
    expect(await second).toBe(true);
    await first;
    expect(created).toHaveLength(2);
    expect(released(created[0]!)).toBe(true);
    expect(created[1]!.src).toBe(`${BASE}/noise/brown-noise-v1.mp3`);
    expect(created[1]!.paused).toBe(false);
    expect(engine.getState()).toMatchObject({ activeSourceId: 'brown-noise', status: 'playing', isPlaying: true });
  });

  it('ignores a play that was still starting when its element was replaced', async () => {
    const { engine, created } = setup({ configure: (element, index) => index === 0 && (element.nextPlay = 'pending') });
    const first = engine.selectSource('rain');
    const second = engine.selectSource('forest');
    expect(await second).toBe(true);
    expect(await first).toBe(false);
    expect(released(created[0]!)).toBe(true);
    expect(engine.getState()).toMatchObject({ activeSourceId: 'forest', status: 'playing', isPlaying: true });
  });

  it('leaves a failed selection out of the way of the next one', async () => {
    const { engine, created } = setup();
    expect(await engine.selectSource('no-such-sound')).toBe(false);
    expect(engine.getState()).toMatchObject({ status: 'error', error: AUDIO_UNAVAILABLE, isPlaying: false });
    expect(await engine.selectSource('rain')).toBe(true);
    expect(engine.getState()).toMatchObject({ status: 'playing', error: null });
    expect(created).toHaveLength(1);
  });

  it('reports every source unavailable without a library base', async () => {
    const { engine, created } = setup({ base: '' });
    expect(await engine.selectSource('white-noise')).toBe(false);
    expect(await engine.play()).toBe(false);
    expect(engine.getState()).toMatchObject({ status: 'error', error: AUDIO_UNAVAILABLE, isPlaying: false });
    expect(created).toHaveLength(0);
  });

  it('follows the element events and keeps the failure text of a refused start', async () => {
    const { engine, created } = setup();
    await engine.selectSource('rain');
    const element = created[0]!;
    element.emit('waiting');
    expect(engine.getState()).toMatchObject({ status: 'loading', isPlaying: false });
    element.emit('playing');
    expect(engine.getState()).toMatchObject({ status: 'playing', isPlaying: true });
    element.emit('error');
    expect(engine.getState()).toMatchObject({ status: 'error', error: AUDIO_LOAD_ERROR, isPlaying: false });

    engine.pause();
    element.nextPlay = new Error('play() was refused');
    expect(await engine.play()).toBe(false);
    expect(engine.getState()).toMatchObject({ status: 'error', error: 'play() was refused', isPlaying: false });
  });

  it('retries a track that failed to load with a fresh element', async () => {
    const { engine, created } = setup();
    await engine.selectSource('rain');
    const broken = created[0]!;
    broken.error = { code: 4 } as MediaError;
    broken.emit('error');
    expect(await engine.play()).toBe(true);
    expect(created).toHaveLength(2);
    expect(released(broken)).toBe(true);
    expect(engine.getState()).toMatchObject({ status: 'playing', error: null });
  });

  it('pauses at once, then fades out and restores the volume for the next play', async () => {
    const { engine, created } = setup({ volume: 60 });
    await engine.selectSource('rain');
    const element = created[0]!;
    engine.pause();
    expect(engine.getState()).toMatchObject({ status: 'paused', isPlaying: false });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(element.paused).toBe(true);
    expect(element.volume).toBeCloseTo(0.6);
    expect(element.volumes).toContain(0);
  });

  it('applies mute and volume to the element at once, clamping the volume', async () => {
    const { engine, created } = setup();
    await engine.selectSource('rain');
    const element = created[0]!;
    engine.setMuted(true);
    expect(element.muted).toBe(true);
    const cases: [number, number][] = [
      [150, 100],
      [-5, 0],
      [Number.NaN, 0],
      [33, 33],
    ];
    for (const [input, expected] of cases) {
      engine.setVolume(input);
      expect(engine.getState().volume).toBe(expected);
      expect(element.volume).toBeCloseTo(expected / 100);
    }
  });

  it('restores only an available remembered source, paused', () => {
    expect(setup({ initialSourceId: 'lofi-brix-03' }).engine.getState()).toMatchObject({
      activeSourceId: 'lofi-brix-03',
      status: 'paused',
      isPlaying: false,
    });
    expect(setup({ initialSourceId: 'lofi-brix-06' }).engine.getState()).toMatchObject({
      activeSourceId: null,
      status: 'off',
    });
    expect(setup({ base: '', initialSourceId: 'rain' }).engine.getState().activeSourceId).toBeNull();
  });

  it('tears down after a pending selection and releases the element', async () => {
    const { engine, created } = setup();
    const seen: string[] = [];
    engine.subscribe((state) => seen.push(state.status));
    void engine.selectSource('rain');
    await engine.teardown();
    expect(created).toHaveLength(1);
    expect(released(created[0]!)).toBe(true);
    const count = seen.length;
    engine.setVolume(10);
    expect(seen).toHaveLength(count);
  });
});
