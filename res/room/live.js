// Listening live: the newest whole blocks of a channel's recording in
// progress, fetched by byte range as they reach the disk and played back to
// back through Web Audio. An <audio> element on a file that never ends stalls
// or stops; scheduling the blocks ourselves keeps the delay to what we choose.

import { getJson, getRecords } from "./api.js";
import { kBlockBytes, kBlockSeconds, kHeaderBytes, kSampleRate } from "./recording_format.js";

const kPoll = 400;
// Where listening starts, and where it starts again when it falls behind:
// one second short of the newest block.
const kLeadBlocks = 5;
// Falling further behind than this (a tab in the background, a slow network)
// skips ahead instead of catching up.
const kMostBehindSeconds = 3;
// Blocks fetched at most in one request.
const kMostBlocks = 50;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class LiveListener {
  // onChange({label, recording, time, block, newest, playing}) is told what is
  // heard as it changes; onError(message) on a failure, after which it stops.
  constructor({ onChange, onError }) {
    this.onChange = onChange;
    this.onError = onError;
    this.context = null;
    this.run = 0;
    this.label = "";
    this.reset();
  }

  reset() {
    this.recording = null;
    this.next = 0;
    this.at = 0;
    this.pieces = [];
    this.played = 0;
    this.newest = -1;
  }

  get active() {
    return this.label !== "";
  }

  // Must run in a click's handler: the browser lets only a user's gesture start sound.
  start(label) {
    this.stop();
    this.context ??= new AudioContext();
    this.context.resume();
    this.label = label;
    this.reset();
    const run = ++this.run;
    this.loop(run);
    this.show(run);
  }

  stop() {
    if (!this.active) return;
    this.label = "";
    ++this.run;
    for (const { source } of this.pieces) source.stop();
    this.reset();
    this.context?.suspend();
  }

  async loop(run) {
    while (run === this.run) {
      try {
        await this.step(run);
      } catch (error) {
        if (run !== this.run) return;
        const label = this.label;
        this.stop();
        this.onError(error.status === 404 ? `Nothing of ${label} is being recorded to listen to.`
                                          : error.message);
        return;
      }
      await sleep(kPoll);
    }
  }

  async step(run) {
    const live = await getJson(`/api/live?${new URLSearchParams({ channel: this.label })}`);
    if (run !== this.run) return;
    if (live.recording !== this.recording?.recording) {
      this.recording = live;
      this.next = Math.max(0, live.blocks - kLeadBlocks);
    }
    this.newest = live.blocks - 1;
    const now = this.context.currentTime;
    const queued = Math.max(0, this.at - now);
    if ((live.blocks - this.next) * kBlockSeconds + queued > kMostBehindSeconds) {
      this.next = Math.max(this.next, live.blocks - kLeadBlocks);
      if (queued > kMostBehindSeconds) {
        for (const { source } of this.pieces) source.stop();
        this.pieces = [];
        this.at = 0;
      }
    }
    const count = Math.min(live.blocks - this.next, kMostBlocks);
    if (count <= 0) return;
    const first = this.next;
    const [audio, records] = await Promise.all([
      this.fetchBlocks(live.wav, first, count),
      getRecords(live.tim, live.record_bytes, first, count),
    ]);
    if (run !== this.run) return;
    this.next = first + count;
    this.schedule(audio, first, records);
  }

  async fetchBlocks(wav, first, count) {
    const from = kHeaderBytes + first * kBlockBytes;
    const to = from + count * kBlockBytes - 1;
    const response = await fetch(wav, {
      credentials: "same-origin", cache: "no-store", headers: { Range: `bytes=${from}-${to}` },
    });
    if (response.status !== 206) {
      throw new Error(`The server answered ${response.status} for the live audio of ${wav}. ` +
                      "Try Listen live again; if it happens again, see the server's messages.");
    }
    return new Uint8Array(await response.arrayBuffer());
  }

  // 8-bit unsigned samples to floats, played right after what is queued.
  schedule(bytes, first, records) {
    const samples = bytes.length - (bytes.length % kBlockBytes);
    if (samples === 0) return;
    const buffer = this.context.createBuffer(1, samples, kSampleRate);
    const channel = buffer.getChannelData(0);
    for (let i = 0; i < samples; ++i) channel[i] = (bytes[i] - 128) / 128;
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    source.connect(this.context.destination);
    const from = Math.max(this.at, this.context.currentTime + 0.05);
    source.start(from);
    const piece = { source, from, first, blocks: samples / kBlockBytes, records };
    this.at = from + buffer.duration;
    this.pieces.push(piece);
    source.addEventListener("ended", () => {
      this.pieces = this.pieces.filter((p) => p !== piece);
      if (this.active) this.played += piece.blocks;
    });
  }

  // The block heard now and its record, five times a second while live.
  async show(run) {
    while (run === this.run) {
      const now = this.context.currentTime;
      const piece = this.pieces.find(({ from, blocks }) =>
        now >= from && now < from + blocks * kBlockSeconds);
      const index = piece ? Math.floor((now - piece.from) / kBlockSeconds) : -1;
      this.onChange({
        label: this.label,
        recording: this.recording?.recording ?? "",
        time: piece ? piece.records[index] ?? null : null,
        block: piece ? piece.first + index : -1,
        newest: this.newest,
        played: this.played,
        playing: Boolean(piece),
      });
      await sleep(200);
    }
  }
}
