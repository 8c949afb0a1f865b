import { afterEach, describe, expect, it, vi } from 'vitest';
import { CHIME_FAILURE_LOG, CLICK_FAILURE_LOG, createSoundSynth } from './soundSynth';

// A recording stand-in for the Web Audio graph: every node remembers its settings and its outputs.
class FakeParam {
  value = 0;
  events: [string, number, number][] = [];
  setValueAtTime(value: number, time: number) {
    this.events.push(['set', value, time]);
  }
  exponentialRampToValueAtTime(value: number, time: number) {
    this.events.push(['exp', value, time]);
  }
}

class FakeNode {
  outputs: FakeNode[] = [];
  constructor(readonly kind: string) {}
  connect(target: FakeNode) {
    this.outputs.push(target);
  }
}

class FakeOscillator extends FakeNode {
  type = 'sine';
  frequency = new FakeParam();
  started = -1;
  stopped = -1;
  start(time: number) {
    this.started = time;
  }
  stop(time: number) {
    this.stopped = time;
  }
}

class FakeContext {
  currentTime = 10;
  sampleRate = 8000;
  state = 'suspended';
  destination = new FakeNode('destination');
  nodes: FakeNode[] = [];
  // As in a browser, the state changes a moment after the call.
  resume = vi.fn(() => Promise.resolve().then(() => void (this.state = 'running')));
  suspend = vi.fn(() => Promise.resolve().then(() => void (this.state = 'suspended')));
  private add<T extends FakeNode>(node: T): T {
    this.nodes.push(node);
    return node;
  }
  createGain() {
    return this.add(Object.assign(new FakeNode('gain'), { gain: new FakeParam() }));
  }
  createDelay(max: number) {
    return this.add(Object.assign(new FakeNode('delay'), { max, delayTime: new FakeParam() }));
  }
  createBiquadFilter() {
    const filter = { type: '', frequency: new FakeParam(), Q: new FakeParam() };
    return this.add(Object.assign(new FakeNode('filter'), filter));
  }
  createOscillator() {
    return this.add(new FakeOscillator('oscillator'));
  }
  createBuffer(_channels: number, frames: number) {
    const data = new Float32Array(frames);
    return { getChannelData: () => data };
  }
  createBufferSource() {
    return this.add(Object.assign(new FakeNode('noise'), { buffer: null, start: vi.fn(), stop: vi.fn() }));
  }
  oscillators(): FakeOscillator[] {
    return this.nodes.filter((node): node is FakeOscillator => node instanceof FakeOscillator);
  }
}

type Gain = FakeNode & { gain: FakeParam };

function synthWithFake() {
  const context = new FakeContext();
  const factory = vi.fn(() => context as unknown as AudioContext);
  return { context, synth: createSoundSynth(factory), factory };
}

const round = (value: number) => Math.round(value * 1000) / 1000;

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('synthesized sounds', () => {
  it.each([
    ['work-end', 'sine', [[440, 0, 2.2], [880, 0.12, 2.0]]],
    ['break-end', 'triangle', [[294, 0, 1.6], [440, 0.18, 1.6]]],
  ] as const)('%s plays its tones with a harmonic at the right times', (kind, wave, tones) => {
    const { context, synth } = synthWithFake();
    synth.chime(kind);
    const played = context.oscillators().map((osc) => [
      osc.type,
      osc.frequency.events[0]![1],
      round(osc.started - 10),
      round(osc.stopped - 10),
    ]);
    const expected = tones.flatMap(([frequency, offset, duration]) => [
      [wave, frequency, offset, round(offset + duration + 0.05)],
      [wave, frequency * 2, offset, round(offset + duration + 0.05)],
    ]);
    expect(played).toEqual(expected);
    expect(context.resume).toHaveBeenCalled();
  });

  it('shapes each chime tone from silence to its peak and back, through the echo bus', () => {
    const { context, synth } = synthWithFake();
    synth.chime();
    const [first] = context.oscillators();
    const envelope = first!.outputs[0] as Gain;
    expect(envelope.gain.events.map(([type, value, time]) => [type, value, round(time - 10)])).toEqual([
      ['set', 0.0001, 0],
      ['exp', 0.5, 0.012],
      ['exp', 0.0001, 2.2],
    ]);
    const echoInput = envelope.outputs[0] as Gain;
    expect(echoInput.gain.value).toBe(1);
    const [output, delay] = echoInput.outputs as [Gain, FakeNode & { max: number; delayTime: FakeParam }];
    expect(output.gain.value).toBe(0.55);
    expect(output.outputs).toEqual([context.destination]);
    expect([delay.max, delay.delayTime.value]).toEqual([2, 0.22]);
    const filter = delay.outputs[0] as FakeNode & { type: string; frequency: FakeParam };
    expect([filter.type, filter.frequency.value]).toEqual(['lowpass', 2600]);
    const feedback = filter.outputs.find((node) => node !== output) as Gain;
    expect(feedback.gain.value).toBe(0.4);
    expect(feedback.outputs).toEqual([delay]);
  });

  it('clicks with a band-passed noise burst and a dry square tone, on one shared context', () => {
    const { context, synth, factory } = synthWithFake();
    synth.chime('break-end');
    context.nodes = [];
    synth.taskCompleteClick();
    expect(factory).toHaveBeenCalledTimes(1);
    const filter = context.nodes.find((node) => node.kind === 'filter') as FakeNode & {
      type: string;
      frequency: FakeParam;
      Q: FakeParam;
    };
    expect([filter.type, filter.frequency.value, filter.Q.value]).toEqual(['bandpass', 3200, 9]);
    const [square] = context.oscillators();
    expect([square!.type, square!.frequency.events[0]![1], round(square!.stopped - 10)]).toEqual(['square', 1800, 0.1]);
    expect((square!.outputs[0] as Gain).outputs).toEqual([context.destination]);
  });

  it('suspends the context once every sound and its echo have died away, and wakes it for the next sound', async () => {
    vi.useFakeTimers();
    const { context, synth } = synthWithFake();
    synth.chime('work-end'); // its last tone stops at 10 + 2.17 s; the echo is gone 2 s later
    await vi.advanceTimersByTimeAsync(0);
    expect(context.state).toBe('running');

    context.currentTime = 13;
    synth.chime('break-end'); // sounding until 13 + 1.83 s, quiet 2 s after
    context.currentTime = 16.5;
    await vi.advanceTimersByTimeAsync(5_000);
    expect(context.suspend).not.toHaveBeenCalled();

    context.currentTime = 16.9;
    await vi.advanceTimersByTimeAsync(1_000);
    expect(context.suspend).toHaveBeenCalledTimes(1);
    expect(context.state).toBe('suspended');

    synth.taskCompleteClick();
    expect(context.resume).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(0);
    expect(context.state).toBe('running');
  });

  it('a sound that comes while the context is being suspended wakes it again', async () => {
    vi.useFakeTimers();
    const { context, synth } = synthWithFake();
    synth.taskCompleteClick();
    await vi.advanceTimersByTimeAsync(0);
    context.currentTime = 20;
    vi.advanceTimersByTime(3_000); // the suspension is asked for; it finishes a moment later
    expect(context.suspend).toHaveBeenCalledTimes(1);
    synth.chime('work-end');
    await vi.advanceTimersByTimeAsync(0);
    expect(context.resume).toHaveBeenCalledTimes(2);
    expect(context.state).toBe('running');
  });

  it('logs a failure and carries on', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const synth = createSoundSynth(() => {
      throw new Error('no audio device');
    });
    expect(() => synth.chime('work-end')).not.toThrow();
    expect(() => synth.taskCompleteClick()).not.toThrow();
    expect(warn.mock.calls.map((call) => call[0])).toEqual([CHIME_FAILURE_LOG, CLICK_FAILURE_LOG]);
  });
});
