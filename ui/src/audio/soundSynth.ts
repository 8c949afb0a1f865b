import type { ChimeKind } from '../contexts/timerServices';

export const CHIME_FAILURE_LOG = '[sound] could not play chime';
export const CLICK_FAILURE_LOG = '[sound] could not play task-complete click';

export interface ToneShape {
  frequency: number;
  /** Seconds after now. */
  offset?: number;
  duration?: number;
  gain?: number;
  wave?: OscillatorType;
  harmonic?: number;
  echo?: boolean;
}

/** The parts of each chime, started together. */
export const CHIMES: Record<ChimeKind, readonly ToneShape[]> = {
  'work-end': [
    { frequency: 440, duration: 2.2, gain: 0.5, wave: 'sine', harmonic: 2 },
    { frequency: 880, offset: 0.12, duration: 2.0, gain: 0.45, wave: 'sine', harmonic: 2 },
  ],
  'break-end': [
    { frequency: 294, duration: 1.6, gain: 0.55, wave: 'triangle', harmonic: 2 },
    { frequency: 440, offset: 0.18, duration: 1.6, gain: 0.5, wave: 'triangle', harmonic: 2 },
  ],
};

const SILENCE = 0.0001;
const ATTACK_SECONDS = 0.012;
const STOP_TAIL_SECONDS = 0.05;
const CLICK_SECONDS = 0.04;
/**
 * The echo bus loses 0.4 of a sound every 0.22 s, so a sound's echo is gone (-60 dB) within about 1.7 s
 * of its end. Once everything has died away the context is suspended: a running context renders silence
 * all the time, an audio thread's work every few milliseconds for the rest of the day after one chime.
 */
const ECHO_TAIL_SECONDS = 2;

export type AudioContextFactory = () => AudioContext | null;

function defaultAudioContext(): AudioContext | null {
  if (typeof window === 'undefined') return null;
  const scope = window as Window & { webkitAudioContext?: typeof AudioContext };
  const Constructor = window.AudioContext ?? scope.webkitAudioContext;
  return Constructor ? new Constructor() : null;
}

/** One output with a soft echo: a delay through a low-pass filter that feeds back into itself. */
function buildEchoBus(context: AudioContext): AudioNode {
  const input = context.createGain();
  input.gain.value = 1.0;
  const output = context.createGain();
  output.gain.value = 0.55;
  const delay = context.createDelay(2);
  delay.delayTime.value = 0.22;
  const filter = context.createBiquadFilter();
  filter.type = 'lowpass';
  filter.frequency.value = 2600;
  const feedback = context.createGain();
  feedback.gain.value = 0.4;

  input.connect(output);
  input.connect(delay);
  delay.connect(filter);
  filter.connect(output);
  filter.connect(feedback);
  feedback.connect(delay);
  output.connect(context.destination);
  return input;
}

export interface SoundSynth {
  chime: (kind?: ChimeKind) => void;
  taskCompleteClick: () => void;
}

/** Short synthesized sounds on one audio context, created on first use. */
export function createSoundSynth(createContext: AudioContextFactory = defaultAudioContext): SoundSynth {
  let context: AudioContext | null = null;
  let echoBus: AudioNode | null = null;
  /** Context time at which every scheduled sound and its echo have died away. */
  let quietAt = 0;
  let resting = false;
  let restTimer: ReturnType<typeof setTimeout> | undefined;

  function ready(): { context: AudioContext; echoBus: AudioNode } {
    if (!context) {
      const created = createContext();
      if (!created) throw new Error('audio synthesis is not available');
      echoBus = buildEchoBus(created);
      context = created;
    }
    // A rest asked for and not yet done would otherwise silence this sound: the resume is queued after it.
    if (context.state === 'suspended' || resting) {
      resting = false;
      void context.resume().catch(() => undefined);
    }
    return { context, echoBus: echoBus! };
  }

  /** Suspends the context once the sounds scheduled up to context time `end` have died away. */
  function restAfter(ctx: AudioContext, end: number): void {
    quietAt = Math.max(quietAt, end + ECHO_TAIL_SECONDS);
    const waitForQuiet = () => {
      restTimer = setTimeout(check, Math.max(250, (quietAt - ctx.currentTime) * 1000));
    };
    const check = () => {
      restTimer = undefined;
      // A context that never started (no sound allowed yet) has nothing to rest from.
      if (ctx.state !== 'running' || resting) return;
      if (quietAt > ctx.currentTime) return waitForQuiet();
      resting = true;
      void ctx
        .suspend()
        .catch(() => undefined)
        .then(() => {
          resting = false;
        });
    };
    clearTimeout(restTimer);
    waitForQuiet();
  }

  function tone(ctx: AudioContext, bus: AudioNode, shape: ToneShape): void {
    const start = ctx.currentTime + (shape.offset ?? 0);
    const duration = shape.duration ?? 1.2;
    const end = start + duration;
    const envelope = ctx.createGain();
    envelope.gain.setValueAtTime(SILENCE, start);
    envelope.gain.exponentialRampToValueAtTime(shape.gain ?? 0.5, start + ATTACK_SECONDS);
    envelope.gain.exponentialRampToValueAtTime(SILENCE, end);

    const oscillators: OscillatorNode[] = [];
    const main = ctx.createOscillator();
    main.type = shape.wave ?? 'triangle';
    main.frequency.setValueAtTime(shape.frequency, start);
    main.connect(envelope);
    oscillators.push(main);
    if (shape.harmonic) {
      const overtone = ctx.createOscillator();
      overtone.type = shape.wave ?? 'triangle';
      overtone.frequency.setValueAtTime(shape.frequency * shape.harmonic, start);
      const mix = ctx.createGain();
      mix.gain.value = 0.5;
      overtone.connect(mix);
      mix.connect(envelope);
      oscillators.push(overtone);
    }
    envelope.connect(shape.echo === false ? ctx.destination : bus);
    for (const oscillator of oscillators) {
      oscillator.start(start);
      oscillator.stop(end + STOP_TAIL_SECONDS);
    }
    restAfter(ctx, end + STOP_TAIL_SECONDS);
  }

  function noiseBurst(ctx: AudioContext): void {
    const now = ctx.currentTime;
    const frames = Math.max(1, Math.round(ctx.sampleRate * CLICK_SECONDS));
    const buffer = ctx.createBuffer(1, frames, ctx.sampleRate);
    const samples = buffer.getChannelData(0);
    for (let i = 0; i < frames; i += 1) samples[i] = Math.random() * 2 - 1;
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    const filter = ctx.createBiquadFilter();
    filter.type = 'bandpass';
    filter.frequency.value = 3200;
    filter.Q.value = 9;
    const gain = ctx.createGain();
    gain.gain.setValueAtTime(0.3, now);
    gain.gain.exponentialRampToValueAtTime(SILENCE, now + CLICK_SECONDS);
    source.connect(filter);
    filter.connect(gain);
    gain.connect(ctx.destination);
    source.start(now);
    source.stop(now + CLICK_SECONDS);
    restAfter(ctx, now + CLICK_SECONDS);
  }

  return {
    chime(kind: ChimeKind = 'work-end') {
      try {
        const { context: ctx, echoBus: bus } = ready();
        for (const shape of CHIMES[kind] ?? CHIMES['work-end']) tone(ctx, bus, { ...shape, echo: true });
      } catch (error) {
        console.warn(CHIME_FAILURE_LOG, error);
      }
    },
    taskCompleteClick() {
      try {
        const { context: ctx, echoBus: bus } = ready();
        noiseBurst(ctx);
        tone(ctx, bus, { frequency: 1800, duration: 0.05, gain: 0.18, wave: 'square', echo: false });
      } catch (error) {
        console.warn(CLICK_FAILURE_LOG, error);
      }
    },
  };
}
