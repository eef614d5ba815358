// The day across, a row per channel, minute by minute: talk, recorded but
// quiet, or nothing recorded. A canvas, since a day is thousands of minutes.

const kAxis = 20;
const kLabel = 16;
const kBar = 26;
const kGap = 8;
const kColours = {
  none: "#eceff3",
  hatch: "#d3d9e0",
  quiet: "#7d93ab",
  talk: "#e8590c",
  playing: "#d6004c",
  text: "#27323f",
  tick: "rgba(39, 50, 63, 0.25)",
};

export class Timeline {
  constructor(canvas, clock, onPick) {
    this.canvas = canvas;
    this.clock = clock;
    this.onPick = onPick;
    this.rows = [];
    this.position = null;
    canvas.addEventListener("click", (event) => this.pick(event));
    new ResizeObserver(() => this.draw()).observe(canvas);
  }

  // rows: [{label, day}] with day as /api/day gives it.
  show(rows) {
    this.rows = rows;
    this.draw();
  }

  // The playing moment: {label, time} or null.
  mark(position) {
    const same = position && this.position && position.label === this.position.label &&
                 position.time === this.position.time;
    if (same || (!position && !this.position)) return;
    this.position = position;
    this.draw();
  }

  span() {
    const day = this.rows[0]?.day;
    return day ? { start: day.start_time, end: day.end_time } : null;
  }

  pick(event) {
    const span = this.span();
    if (!span) return;
    const bounds = this.canvas.getBoundingClientRect();
    const x = event.clientX - bounds.left;
    const y = event.clientY - bounds.top - kAxis;
    const row = Math.floor(y / (kLabel + kBar + kGap));
    if (y < 0 || row >= this.rows.length) return;
    const share = Math.min(Math.max(x / bounds.width, 0), 1);
    const time = Math.floor(span.start + share * (span.end - span.start));
    this.onPick(this.rows[row].label, time);
  }

  draw() {
    const width = this.canvas.clientWidth;
    const height = kAxis + Math.max(this.rows.length, 1) * (kLabel + kBar + kGap);
    const scale = window.devicePixelRatio || 1;
    this.canvas.style.height = `${height}px`;
    this.canvas.width = Math.round(width * scale);
    this.canvas.height = Math.round(height * scale);
    const g = this.canvas.getContext("2d");
    g.setTransform(scale, 0, 0, scale, 0, 0);
    g.clearRect(0, 0, width, height);
    const span = this.span();
    if (!span || width === 0) return;
    const x = (t) => ((t - span.start) / (span.end - span.start)) * width;

    this.rows.forEach(({ label, day }, index) => {
      const top = kAxis + index * (kLabel + kBar + kGap);
      g.fillStyle = kColours.text;
      g.font = "600 12px system-ui, sans-serif";
      g.textBaseline = "top";
      g.fillText(label, 0, top + 1);
      drawBar(g, day.minutes, x, top + kLabel, width, span);
    });
    this.drawHours(g, x, width, height, span);
    this.drawPosition(g, x, span);
  }

  drawHours(g, x, width, height, span) {
    const hours = Math.round((span.end - span.start) / 3600);
    // Labels at least 36 px apart: every hour on a desktop, every third on a phone.
    const every = [1, 2, 3, 6].find((n) => (width / hours) * n >= 36) ?? 6;
    g.font = "11px system-ui, sans-serif";
    g.textBaseline = "top";
    // A label that would run into the one before it or off the canvas is left out.
    let free = 0;
    for (let hour = 0; hour <= hours; hour += every) {
      const t = span.start + hour * 3600;
      const at = Math.round(x(Math.min(t, span.end))) + 0.5;
      g.strokeStyle = kColours.tick;
      g.beginPath();
      g.moveTo(at, kAxis - 4);
      g.lineTo(at, height);
      g.stroke();
      const label = this.clock.format(t).slice(11, 16);
      const size = g.measureText(label).width;
      const left = Math.max(at - size / 2, 0);
      if (left < free || left + size > width) continue;
      g.fillStyle = kColours.text;
      g.fillText(label, left, 2);
      free = left + size + 6;
    }
  }

  drawPosition(g, x, span) {
    const row = this.rows.findIndex(({ label }) => label === this.position?.label);
    const time = this.position?.time;
    if (row < 0 || time < span.start || time >= span.end) return;
    const at = x(time);
    const top = kAxis + row * (kLabel + kBar + kGap) + kLabel;
    g.fillStyle = kColours.playing;
    g.fillRect(at - 1, top - 4, 3, kBar + 8);
    g.beginPath();
    g.moveTo(at - 6, top - 10);
    g.lineTo(at + 7, top - 10);
    g.lineTo(at + 0.5, top - 3);
    g.fill();
  }
}

// Minutes that share a pixel column are drawn as one: recorded when any is,
// with the largest share of talk among them.
function drawBar(g, minutes, x, top, width, span) {
  g.fillStyle = kColours.none;
  g.fillRect(0, top, width, kBar);
  g.save();
  g.beginPath();
  g.rect(0, top, width, kBar);
  g.clip();
  g.strokeStyle = kColours.hatch;
  for (let at = -kBar; at < width; at += 6) {
    g.beginPath();
    g.moveTo(at, top + kBar);
    g.lineTo(at + kBar, top);
    g.stroke();
  }
  g.restore();

  const columns = new Map();
  for (const { minute_time: t, recorded, talk } of minutes) {
    if (recorded <= 0) continue;
    const from = Math.floor(x(t));
    const to = Math.max(from + 1, Math.floor(x(Math.min(t + 60, span.end))));
    for (let column = from; column < to; ++column) {
      columns.set(column, Math.max(columns.get(column) ?? 0, talk / recorded));
    }
  }
  for (const [column, talk] of columns) {
    g.fillStyle = kColours.quiet;
    g.fillRect(column, top, 1, kBar);
  }
  // Talk over the quiet, two pixels wide at least: a minute is under a pixel.
  for (const [column, talk] of columns) {
    if (talk <= 0) continue;
    const tall = Math.max(0.3, Math.min(talk, 1)) * kBar;
    g.fillStyle = kColours.talk;
    g.fillRect(column, top + kBar - tall, 2, tall);
  }
}
