// A link to a moment: the address holds the channel and the date-time heard,
// /?channel=LABEL&at=2026-12-11%2022:15:48, so it can be shared or bookmarked.
// The token never goes in: the page does not know it (an HttpOnly cookie).

import { isDateTimeText } from "./clock.js";

// A query value percent-encoded, the colons of a time left readable.
export function queryValue(text) {
  return encodeURIComponent(text).replace(/%3A/g, ":");
}

// The moment the page was opened at, or null.
export function momentOfAddress() {
  const query = new URLSearchParams(location.search);
  const channel = query.get("channel");
  const at = query.get("at");
  return channel && at && isDateTimeText(at) ? { channel, at } : null;
}

export function momentAddress(channel, at, date) {
  const query = channel && at ? `?channel=${queryValue(channel)}&at=${queryValue(at)}` : "";
  const hash = date ? `#date=${date}` : "";
  return `${location.origin}${location.pathname}${query}${hash}`;
}

// Writes the address at most once a second while playing; at once otherwise,
// so a paused player holds its moment.
export class AddressWriter {
  constructor() {
    this.written = 0;
    this.address = "";
  }

  write(address, playing) {
    if (address === this.address) return;
    const now = Date.now();
    if (playing && now - this.written < 1000) return;
    this.written = now;
    this.address = address;
    history.replaceState(null, "", address);
  }
}

// Copies the address; where the clipboard is not offered (plain http on a
// LAN is no secure context) or refuses, the field shows it selected to copy
// by hand.
export async function copyLink(address, field, said) {
  field.value = address;
  field.hidden = false;
  try {
    if (!navigator.clipboard) throw new Error("no clipboard");
    await navigator.clipboard.writeText(address);
    said.textContent = "Link copied.";
  } catch {
    said.textContent = "Copy the link from the field.";
    field.focus();
    field.select();
  }
}
