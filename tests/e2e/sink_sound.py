"""What the audio file sink recorded, measured in the file's own samples (the first channel).

  sink_sound.py length WAV      milliseconds of sound in the file
  sink_sound.py onset WAV       where the first sound (not silence) begins, in ms, or "none"
  sink_sound.py silences WAV    each silence longer than 5 ms: "START_MS LENGTH_MS", one a line
  sink_sound.py jump WAV        the largest change of slope between neighbouring samples within the
                                sound (5 ms in from where it starts and ends): a click, or a piece
                                of a tone that does not go on from the one before
  sink_sound.py level WAV MS    where, from MS on, the level first falls under 60 % of the level
                                before MS (in ms, by windows of 5 ms), or "none"
"""
import array
import sys
import wave

QUIET = 64  # below this a sample counts as silence


def first_channel(path):
    with wave.open(path) as w:
        rate, channels, frames = w.getframerate(), w.getnchannels(), w.getnframes()
        data = w.readframes(frames)
    samples = array.array("h", data)  # the sink writes little-endian, as this machine is
    return rate, tuple(samples[0::channels])


def silences(rate, samples):
    start = None
    for i, value in enumerate(samples + (QUIET,)):
        if abs(value) < QUIET:
            start = i if start is None else start
            continue
        if start is not None and i - start > rate // 200:
            yield start * 1000 / rate, (i - start) * 1000 / rate
        start = None


def level_drop(rate, samples, from_ms):
    window = rate // 200
    peaks = [max(map(abs, samples[i:i + window])) for i in range(0, len(samples) - window + 1, window)]
    first = int(from_ms * rate / 1000) // window
    before = sorted(peaks[max(0, first - 100):first])
    level = before[len(before) // 2] if before else 0
    for n in range(first, len(peaks)):
        if peaks[n] < 0.6 * level:
            return n * window * 1000 / rate
    return None


def main():
    what, path = sys.argv[1], sys.argv[2]
    rate, samples = first_channel(path)
    if what == "length":
        print(round(len(samples) * 1000 / rate, 3))
    elif what == "onset":
        first = next((i for i, value in enumerate(samples) if abs(value) >= QUIET), None)
        print("none" if first is None else round(first * 1000 / rate, 3))
    elif what == "silences":
        for start, length in silences(rate, samples):
            print(round(start, 3), round(length, 3))
    elif what == "jump":
        loud = [i for i, value in enumerate(samples) if abs(value) >= QUIET]
        margin = rate // 200
        inner = samples[loud[0] + margin:loud[-1] - margin] if loud else ()
        print(max((abs(a - 2 * b + c) for a, b, c in zip(inner, inner[1:], inner[2:])), default=0))
    elif what == "level":
        drop = level_drop(rate, samples, float(sys.argv[3]))
        print("none" if drop is None else round(drop, 3))


main()
