// The listening room: the day's timeline and transmissions, and the player.
// The day and channel shown live in the address (#date=…&channel=…), so a
// reload or a shared link opens the same place.

import { ApiError, getJson } from "./api.js";
import { Clock, isDateTimeText } from "./clock.js";
import { Player } from "./player.js";
import { Timeline } from "./timeline.js";
import { TransmissionList } from "./transmissions.js";

const $ = (id) => document.getElementById(id);
const kSkipShort = 5;
const kSkipLong = 30;
const kProgressPoll = 1000;

const state = {
  channels: [],
  days: [],
  date: "",
  items: [],
  // The index in items of the transmission being played, -1 when playing
  // from a moment picked on the timeline or typed.
  current: -1,
};

function say(message) {
  $("message").textContent = message;
  $("message").hidden = !message;
}

function fail(error) {
  say(error instanceof ApiError ? error.message
                                : `Something went wrong in the page: ${error.message}. Reload it.`);
}

const clock = new Clock();
const timeline = new Timeline($("timeline"), clock, (label, time) => locate(label, time));
const list = new TransmissionList($("transmissions"), $("empty"), (index) => playItem(index));
const player = new Player($("audio"), $("now"), $("playing"), clock, {
  onChange: ({ label, time, playing }) => {
    timeline.mark(time ? { label, time } : null);
    list.mark(state.current, playing);
    $("play").textContent = playing ? "❚❚" : "▶";
    $("play").setAttribute("aria-label", playing ? "Pause" : "Play");
    followList();
  },
  onEnd: () => (state.current >= 0 ? playItem(state.current + 1) : undefined),
  onError: say,
});

function hashParameters() {
  return new URLSearchParams(location.hash.slice(1));
}

function setHash() {
  const parameters = new URLSearchParams({ date: state.date });
  history.replaceState(null, "", `#${parameters}`);
}

async function loadDay(date) {
  state.date = date;
  $("date").value = date;
  setHash();
  const previous = state.days.filter((day) => day < date).at(-1);
  const next = state.days.find((day) => day > date);
  $("previous-day").disabled = !previous;
  $("next-day").disabled = !next;
  const days = await Promise.all(state.channels.map(async ({ label }) => {
    const query = new URLSearchParams({ channel: label, date });
    return { label, day: await getJson(`/api/day?${query}`) };
  }));
  if (date !== state.date) return;
  const offset = days[0]?.day.utc_offset ?? "";
  clock.set(state.zone, offset);
  $("zone").textContent = `Times are the recorder's local time: ${state.zone}, UTC${offset}.`;
  timeline.show(days);

  const playingItem = state.items[state.current];
  state.items = days.flatMap(({ label, day }) => day.transmissions.map((transmission) => ({
    ...transmission,
    label,
    recordingEntry: day.recordings.find(({ name }) => name === transmission.recording),
  }))).sort((a, b) => a.start_time - b.start_time || a.label.localeCompare(b.label));
  state.current = playingItem ? state.items.findIndex((item) =>
    item.label === playingItem.label && item.recording === playingItem.recording &&
    item.first_block === playingItem.first_block) : -1;
  list.show(state.items, state.channels.length > 1);
  list.mark(state.current, player.playing);
}

function sourceOf(label, entry) {
  return { label, recording: entry.recording ?? entry.name, wav: entry.wav, tim: entry.tim,
           record_bytes: entry.record_bytes };
}

async function playItem(index) {
  const item = state.items[index];
  if (!item) {
    state.current = -1;
    list.mark(-1, false);
    return;
  }
  if (index === state.current && player.block() >= item.first_block &&
      player.block() < item.first_block + item.blocks) {
    player.toggle();
    return;
  }
  state.current = index;
  say("");
  await player.playFrom(sourceOf(item.label, { ...item.recordingEntry, recording: item.recording }),
                        item.first_block);
}

// Playing from the list goes on to the next transmission at the end of one,
// leaving out whatever lies between them.
function followList() {
  const item = state.items[state.current];
  if (!item || !player.playing) return;
  if (player.block() >= item.first_block + item.blocks) playItem(state.current + 1);
}

async function locate(label, at) {
  const text = typeof at === "number" ? clock.format(at) : at;
  try {
    const query = new URLSearchParams({ channel: label, at: text });
    const found = await getJson(`/api/locate?${query}`);
    say("");
    state.current = -1;
    const date = found.time.slice(0, 10);
    if (date !== state.date) await loadDay(date);
    await player.playFrom(sourceOf(label, found), found.block);
  } catch (error) {
    if (error.status === 404) say(`Nothing was recorded on ${label} at or after ${text}.`);
    else fail(error);
  }
}

async function watchProgress() {
  const { zone, channels, progress } = await getJson("/api/channels");
  state.zone = zone;
  const done = progress.summarised >= progress.recordings;
  $("progress").hidden = done;
  $("progress-bar").max = Math.max(progress.recordings, 1);
  $("progress-bar").value = progress.summarised;
  $("progress-text").textContent =
    `Reading recordings: ${progress.summarised} of ${progress.recordings}`;
  return { channels, done };
}

function setChannels(channels) {
  state.channels = channels;
  state.days = [...new Set(channels.flatMap(({ days }) => days))].sort();
  const select = $("channel");
  select.replaceChildren(...channels.map(({ label }) => new Option(label, label)));
  select.hidden = channels.length < 2;
}

async function pollProgress() {
  try {
    const { channels, done } = await watchProgress();
    setChannels(channels);
    await loadDay(state.date || state.days.at(-1) || today());
    if (!done) setTimeout(pollProgress, kProgressPoll);
  } catch (error) {
    fail(error);
  }
}

function today() {
  return clock.format(Date.now() / 1000).slice(0, 10);
}

function wireControls() {
  $("previous-day").addEventListener("click", () =>
    loadDay(state.days.filter((day) => day < state.date).at(-1)).catch(fail));
  $("next-day").addEventListener("click", () =>
    loadDay(state.days.find((day) => day > state.date)).catch(fail));
  $("date").addEventListener("change", () => {
    if ($("date").value) loadDay($("date").value).catch(fail);
  });
  $("go-to").addEventListener("submit", (event) => {
    event.preventDefault();
    const text = $("at").value.trim();
    if (!isDateTimeText(text)) {
      say(`"${text}" is not a date-time: type it as YYYY-MM-DD hh:mm:ss, e.g. 2026-12-11 18:00:00.`);
      return;
    }
    locate($("channel").value || state.channels[0]?.label, text);
  });
  $("play").addEventListener("click", () => player.toggle());
  $("back").addEventListener("click", () => player.skip(-kSkipShort));
  $("back-long").addEventListener("click", () => player.skip(-kSkipLong));
  $("forward").addEventListener("click", () => player.skip(kSkipShort));
  $("forward-long").addEventListener("click", () => player.skip(kSkipLong));
  document.addEventListener("keydown", (event) => {
    if (event.target.closest("input, select, textarea") || event.ctrlKey || event.metaKey ||
        event.altKey) {
      return;
    }
    const step = event.shiftKey ? kSkipLong : kSkipShort;
    if (event.key === " " && !event.target.closest("button, a")) player.toggle();
    else if (event.key === "ArrowLeft") player.skip(-step);
    else if (event.key === "ArrowRight") player.skip(step);
    else return;
    event.preventDefault();
  });
}

async function start() {
  wireControls();
  try {
    const { channels, done } = await watchProgress();
    setChannels(channels);
    const wanted = hashParameters().get("date");
    await loadDay(wanted || state.days.at(-1) || today());
    if (!done) setTimeout(pollProgress, kProgressPoll);
  } catch (error) {
    fail(error);
  }
}

start();
