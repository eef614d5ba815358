// A stretch marked in the player, and its download links: /clip/LABEL.wav and
// .tim, from and to in the house form.

import { queryValue } from "./moment_link.js";

const kMostSeconds = 24 * 3600;

export class ClipMarks {
  // elements: {stretch, wav, tim, links}; clock formats Unix seconds.
  constructor(elements, clock, say) {
    this.elements = elements;
    this.clock = clock;
    this.say = say;
    this.start = null;
    this.end = null;
  }

  // moment: {label, time} as shown in the player, or null.
  markStart(moment) {
    if (!this.heard(moment)) return;
    this.start = moment;
    if (this.end && (this.end.label !== moment.label || this.end.time <= moment.time)) {
      this.end = null;
    }
    this.show();
  }

  markEnd(moment) {
    if (!this.heard(moment)) return;
    if (!this.start || this.start.label !== moment.label) {
      this.say("Mark the start of the stretch first, on the same channel.");
      return;
    }
    if (moment.time <= this.start.time) {
      this.say("The end of a stretch must come after its start: play on past it, then mark the end.");
      return;
    }
    if (moment.time - this.start.time > kMostSeconds) {
      this.say("A stretch can be at most 24 hours long: mark an end nearer to its start.");
      return;
    }
    this.end = moment;
    this.say("");
    this.show();
  }

  heard(moment) {
    if (moment?.time == null) {
      this.say("Play something first: a mark takes the date-time shown in the player.");
      return false;
    }
    return true;
  }

  show() {
    const { stretch, wav, tim, links } = this.elements;
    const from = this.clock.format(this.start.time);
    const to = this.end ? this.clock.format(this.end.time) : "";
    stretch.textContent = this.end ? `${from} to ${to}` : `${from} to …`;
    stretch.hidden = false;
    links.hidden = !this.end;
    if (!this.end) return;
    const query = `?from=${queryValue(from)}&to=${queryValue(to)}`;
    const base = `/clip/${encodeURIComponent(this.start.label)}`;
    wav.href = `${base}.wav${query}`;
    tim.href = `${base}.tim${query}`;
  }
}
