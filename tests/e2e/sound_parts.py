"""The parts of a sound made of tones, one after the other, each at its own frequency.

  sound_parts.py WAV HZ...   one line per tone HZ: "HZ START_MS LENGTH_MS MEASURED_HZ RMS_LEFT RMS_RIGHT"

A part is the run of 20 ms windows whose rough frequency is nearest HZ (within 12 %), from the
first such window to the last; START_MS counts from the first window of any part. Its frequency
and its RMS (0-1, per side) are measured over its windows but the first and last two, away from
the joins. A part not found is
"HZ - 0 0 0 0". The WAV file holds 16-bit samples.
"""
import array
import sys
import wave

WINDOW_MS = 20
NEAR = 0.12  # how far from a tone's frequency a window's rough frequency may be
QUIET = 0.005  # RMS under which a window is silence


def read(path):
    with wave.open(path) as w:
        rate, channels = w.getframerate(), w.getnchannels()
        samples = array.array("h", w.readframes(w.getnframes()))
    left = samples[0::channels]
    right = samples[1::channels] if channels > 1 else left
    return rate, left, right


def rising(samples):
    return sum(1 for a, b in zip(samples, samples[1:]) if a < 0 <= b)


def rms(samples):
    return (sum(s * s for s in samples) / len(samples)) ** 0.5 / 32768 if samples else 0


def main():
    path, tones = sys.argv[1], [float(hz) for hz in sys.argv[2:]]
    rate, left, right = read(path)
    size = rate * WINDOW_MS // 1000
    spans = {hz: [] for hz in tones}
    first = None
    for start in range(0, len(left) - size + 1, size):
        window = left[start:start + size]
        if max(rms(window), rms(right[start:start + size])) < QUIET:
            continue
        # The louder side tells the frequency: a part may be silent on one side.
        if rms(right[start:start + size]) > rms(window):
            window = right[start:start + size]
        rough = rising(window) * rate / size
        nearest = min(tones, key=lambda hz: abs(hz - rough))
        if abs(nearest - rough) <= NEAR * nearest:
            first = start if first is None else first
            spans[nearest].append(start)
    for hz in tones:
        windows = spans[hz]
        if not windows:
            print(f"{hz:g} - 0 0 0 0")
            continue
        begin, end = windows[0], windows[-1] + size
        side = left if rms(left[begin:end]) >= rms(right[begin:end]) else right
        inner = windows[2:-2] or windows
        cycles = sum(rising(side[w:w + size]) for w in inner)
        left_inner = [x for w in inner for x in left[w:w + size]]
        right_inner = [x for w in inner for x in right[w:w + size]]
        print(f"{hz:g} {(begin - first) * 1000 / rate:.0f} {(end - begin) * 1000 / rate:.0f} "
              f"{cycles * rate / (len(inner) * size):.1f} {rms(left_inner):.4f} {rms(right_inner):.4f}")

main()
