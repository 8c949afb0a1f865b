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

  function ready(): { context: AudioContext; echoBus: AudioNode } {
    if (!context) {
      const created = createContext();
      if (!created) throw new Error('audio synthesis is not available');
      echoBus = buildEchoBus(created);
      context = created;
    }
    if (context.state === 'suspended') void context.resume().catch(() => undefined);
    return { context, echoBus: echoBus! };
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
