// Date-times as the recorder's clock showed them, in the house form
// "YYYY-MM-DD hh:mm:ss", whatever zone the browser itself is in.

const kDateTimeForm = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/;

export function isDateTimeText(text) {
  return kDateTimeForm.test(text);
}

// "+01:00" to seconds east of UTC.
function offsetSeconds(text) {
  const match = /^([+-])(\d{2}):?(\d{2})$/.exec(text ?? "");
  if (!match) return 0;
  const seconds = Number(match[2]) * 3600 + Number(match[3]) * 60;
  return match[1] === "-" ? -seconds : seconds;
}

const pad = (n) => String(n).padStart(2, "0");

export class Clock {
  constructor() {
    this.set("UTC", "+00:00");
  }

  // zone: a zone name the browser may know; offset: the day's offset from
  // UTC, used when it does not (the server knew only an abbreviation).
  set(zone, offset) {
    this.offset = offsetSeconds(offset);
    try {
      this.parts = new Intl.DateTimeFormat("en-GB", {
        timeZone: zone, hourCycle: "h23", year: "numeric", month: "2-digit", day: "2-digit",
        hour: "2-digit", minute: "2-digit", second: "2-digit",
      });
    } catch {
      this.parts = null;
    }
  }

  format(seconds) {
    if (this.parts) {
      const f = {};
      for (const { type, value } of this.parts.formatToParts(new Date(seconds * 1000))) {
        f[type] = value;
      }
      return `${f.year}-${f.month}-${f.day} ${f.hour}:${f.minute}:${f.second}`;
    }
    const d = new Date((seconds + this.offset) * 1000);
    return `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())} ` +
           `${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:${pad(d.getUTCSeconds())}`;
  }
}

// 4.2 -> "4.2 s", 75 -> "1:15", 3725 -> "1:02:05".
export function formatLength(seconds) {
  if (seconds < 60) return `${seconds.toFixed(1)} s`;
  const whole = Math.round(seconds);
  const h = Math.floor(whole / 3600);
  const m = Math.floor(whole / 60) % 60;
  const s = whole % 60;
  return h > 0 ? `${h}:${pad(m)}:${pad(s)}` : `${m}:${pad(s)}`;
}
