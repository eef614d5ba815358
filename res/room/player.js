// Plays recordings and shows the date-time at which what is heard was
// recorded, read from the recording's time file: across a stretch the Vox
// left out, the shown time jumps.

import { getRecords } from "./api.js";
import { kBlockSeconds } from "./recording_format.js";

// Records fetched at a time: ten minutes of audio, 24 KB of an 8-byte file.
const kRecordWindow = 3000;

export class Player {
  // onChange({label, time, playing}) is told whenever what is shown changes;
  // onEnd() when the audio runs out; onError(message) on a failure.
  constructor(audio, now, name, clock, { onChange, onEnd, onError }) {
    this.audio = audio;
    this.now = now;
    this.name = name;
    this.clock = clock;
    this.onChange = onChange;
    this.onEnd = onEnd;
    this.onError = onError;
    this.source = null;
    // The record shown, null while none is.
    this.time = null;
    this.records = { tim: null, first: 0, values: [] };
    this.loading = null;
    for (const event of ["timeupdate", "seeked", "play", "pause", "loadedmetadata"]) {
      audio.addEventListener(event, () => this.update());
    }
    audio.addEventListener("ended", () => this.onEnd());
    audio.addEventListener("error", () => {
      if (this.source) {
        this.onError(`The recording ${this.source.recording} could not be played. ` +
                     "Check that it is still in its folder, then try again.");
      }
    });
  }

  get playing() {
    return !this.audio.paused && !this.audio.ended;
  }

  // The block being heard, or -1 before anything is loaded.
  block() {
    return this.source ? Math.floor(this.audio.currentTime / kBlockSeconds + 1e-6) : -1;
  }

  // source: {label, recording, wav, tim, record_bytes}.
  async playFrom(source, block) {
    const seconds = block * kBlockSeconds;
    if (this.source?.wav !== source.wav) {
      this.source = source;
      this.name.textContent = `${source.label} · ${source.recording}`;
      this.audio.src = source.wav;
      await new Promise((resolve) => {
        this.audio.addEventListener("loadedmetadata", resolve, { once: true });
        this.audio.addEventListener("error", resolve, { once: true });
      });
    }
    this.audio.currentTime = seconds;
    return this.play();
  }

  // False when the browser refused to start playing without a click.
  async play() {
    if (!this.source) return false;
    try {
      await this.audio.play();
    } catch (error) {
      if (error.name === "NotAllowedError") return false;
      if (error.name !== "AbortError") {
        this.onError(`Playing was refused by the browser (${error.message}). ` +
                     "Click the play button to start.");
      }
    }
    return true;
  }

  // Kept across recordings: a new source starts at the default rate.
  setSpeed(rate) {
    this.audio.defaultPlaybackRate = rate;
    this.audio.playbackRate = rate;
  }

  toggle() {
    if (this.playing) this.audio.pause();
    else this.play();
  }

  skip(seconds) {
    if (!this.source) return;
    const end = Number.isFinite(this.audio.duration) ? this.audio.duration : Infinity;
    this.audio.currentTime = Math.min(Math.max(this.audio.currentTime + seconds, 0), end);
  }

  update() {
    const block = this.block();
    if (block < 0) return;
    const time = this.recordOf(block);
    if (time === undefined) this.load(block);
    const known = time !== undefined && time !== null;
    const text = known ? this.clock.format(time) : "--";
    this.now.textContent = text;
    this.now.dateTime = known ? text.replace(" ", "T") : "";
    this.time = known ? time : null;
    this.onChange({ label: this.source.label, time, playing: this.playing });
  }

  // The block's record; undefined when not fetched yet, null when the time
  // file has none (a recording still being written, or one cut short).
  recordOf(block) {
    const { tim, first, values } = this.records;
    if (tim !== this.source.tim || block < first || block >= first + kRecordWindow) {
      return undefined;
    }
    return values[block - first] ?? null;
  }

  // Fetches the records around a block; one fetch at a time.
  load(block) {
    if (this.loading) return;
    const { tim, record_bytes: recordBytes } = this.source;
    const first = Math.max(0, block - kRecordWindow / 10);
    this.loading = getRecords(tim, recordBytes, first, kRecordWindow)
      .then((values) => {
        this.records = { tim, first, values };
        this.loading = null;
        if (this.source.tim === tim) this.update();
      })
      .catch((error) => {
        this.loading = null;
        this.onError(error.message);
      });
  }
}
