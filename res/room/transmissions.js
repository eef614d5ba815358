// The day's transmissions as a table: start, length, play and download.

import { formatLength } from "./clock.js";

function sameTransmission(a, b) {
  return a.label === b.label && a.recording === b.recording && a.first_block === b.first_block &&
         a.recordingEntry.wav === b.recordingEntry.wav;
}

export class TransmissionList {
  constructor(table, empty, onPlay) {
    this.table = table;
    this.body = table.tBodies[0];
    this.empty = empty;
    this.onPlay = onPlay;
    this.items = [];
    this.marked = -1;
  }

  // items: transmissions of /api/day, each with its channel's label and its
  // recording's entry, in the order they are played.
  // Rows already shown for the same transmissions are kept, only their
  // length brought up to date: a day being recorded is shown again every
  // second, and rebuilding a thousand rows each time would be felt.
  show(items, manyChannels) {
    const old = this.items;
    let kept = 0;
    while (kept < old.length && kept < items.length && sameTransmission(old[kept], items[kept])) {
      if (old[kept].seconds !== items[kept].seconds) {
        this.body.rows[kept].querySelector(".length").textContent =
          formatLength(items[kept].seconds);
      }
      ++kept;
    }
    this.items = items;
    if (this.marked >= kept) this.marked = -1;
    while (this.body.rows.length > kept) this.body.lastElementChild.remove();
    this.body.append(...items.slice(kept).map((item, at) => this.row(item, kept + at)));
    this.table.classList.toggle("many-channels", manyChannels);
    this.table.hidden = items.length === 0;
    this.empty.hidden = items.length > 0;
  }

  row(item, index) {
    const tr = document.createElement("tr");
    const cell = (text, className) => {
      const td = document.createElement("td");
      td.textContent = text;
      if (className) td.className = className;
      tr.append(td);
      return td;
    };
    cell(item.start, "start");
    cell(item.label, "channel-column");
    cell(formatLength(item.seconds), "length");
    const actions = cell("", "actions");

    const play = document.createElement("button");
    play.type = "button";
    play.className = "play-item";
    play.textContent = "▶";
    play.setAttribute("aria-label", `Play the transmission of ${item.start}`);
    play.addEventListener("click", () => this.onPlay(index));

    const download = document.createElement("a");
    download.href = item.recordingEntry.wav;
    download.download = item.recording;
    download.className = "download";
    download.textContent = "⤓";
    download.title = `Download the recording ${item.recording}`;
    download.setAttribute("aria-label", `Download the recording ${item.recording}`);
    actions.append(play, download);
    return tr;
  }

  // Marks the row being played; -1 for none. Only the row marked before and
  // the new one change: a busy day has thousands of rows, and this runs as
  // the player moves.
  mark(index, playing) {
    for (const at of new Set([this.marked, index])) {
      const tr = this.body.rows[at];
      if (!tr) continue;
      const current = at === index;
      tr.classList.toggle("current", current);
      if (current) tr.setAttribute("aria-current", "true");
      else tr.removeAttribute("aria-current");
      const button = tr.querySelector(".play-item");
      const pause = current && playing;
      button.textContent = pause ? "❚❚" : "▶";
      button.setAttribute("aria-label",
                          `${pause ? "Pause" : "Play"} the transmission of ${this.items[at].start}`);
    }
    this.marked = index;
  }
}
