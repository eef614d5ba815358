// The listening room: the day's timeline and transmissions, and the player.
// The day shown lives in the address (#date=…), and the channel and moment
// heard in its query (?channel=…&at=…), so a reload or a shared link opens
// the same place.

import { ApiError, getJson } from "./api.js";
import { ClipMarks } from "./clip_marks.js";
import { Clock, isDateTimeText } from "./clock.js";
import { LiveListener } from "./live.js";
import { MediaControls } from "./media_session.js";
import { AddressWriter, copyLink, momentAddress, momentOfAddress } from "./moment_link.js";
import { Player } from "./player.js";
import { Timeline } from "./timeline.js";
import { TransmissionList } from "./transmissions.js";

const $ = (id) => document.getElementById(id);
const kSkipShort = 5;
const kSkipLong = 30;
const kProgressPoll = 1000;
// While the latest day is shown, new blocks are looked for this often.
const kFollowPoll = 1000;

const state = {
  channels: [],
  days: [],
  date: "",
  items: [],
  // The recordings of the day shown, by their wav path.
  recordings: new Map(),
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
const address = new AddressWriter();
const marks = new ClipMarks(
  { stretch: $("stretch"), wav: $("clip-wav"), tim: $("clip-tim"), links: $("clip-links") },
  clock, say);
const media = new MediaControls({
  play: () => player.play(),
  pause: () => player.audio.pause(),
  skip: (seconds) => player.skip(seconds),
  previous: () => playNear(-1),
  next: () => playNear(1),
});

function showPlayState(playing) {
  $("play").textContent = playing ? "❚❚" : "▶";
  $("play").setAttribute("aria-label", playing ? "Pause" : "Play");
}

const player = new Player($("audio"), $("now"), $("playing"), clock, {
  onChange: ({ label, time, playing }) => {
    timeline.mark(time ? { label, time } : null);
    list.mark(state.current, playing);
    showPlayState(playing);
    if (time) {
      const heard = clock.format(time);
      address.write(momentAddress(label, heard, state.date), playing);
      media.show(heard, label, playing);
    }
    followList();
  },
  onEnd: () => (state.current >= 0 ? playItem(state.current + 1) : undefined),
  onError: say,
});

const live = new LiveListener({
  onChange: ({ label, recording, time, block, newest, played, playing }) => {
    const known = time !== null && time !== undefined;
    // Between transmissions the last moment heard stays, so the display
    // tells how long the channel has been quiet rather than going blank.
    if (known) {
      const text = clock.format(time);
      $("now").textContent = text;
      $("now").dateTime = text.replace(" ", "T");
    }
    const waiting = playing ? "" : ", waiting for sound";
    $("playing").textContent = `${label} · ${recording} · live${waiting}`;
    Object.assign($("live").dataset, {
      playedBlocks: played, heardBlock: block, newestBlock: newest,
    });
    timeline.mark(known ? { label, time } : null);
    showPlayState(false);
    if (known) media.show($("now").textContent, label, playing);
  },
  onError: (message) => {
    showLive(false);
    say(message);
  },
});

function showLive(on) {
  $("live").setAttribute("aria-pressed", on ? "true" : "false");
  $("live").classList.toggle("on", on);
  $("live").textContent = on ? "● Live" : "Listen live";
}

function listenLive() {
  if (live.active) {
    live.stop();
    showLive(false);
    return;
  }
  player.audio.pause();
  say("");
  live.start($("channel").value || player.source?.label || state.channels[0]?.label);
  $("now").textContent = "--";
  $("now").dateTime = "";
  showLive(true);
}

// Playing anything else ends listening live.
function endLive() {
  if (!live.active) return;
  live.stop();
  showLive(false);
}

// The transmission before or after the one heard (step -1 or 1), for the
// media controls.
function playNear(step) {
  if (state.current >= 0) {
    playItem(Math.max(state.current + step, 0));
    return;
  }
  const time = player.time ?? 0;
  const index = step > 0 ? state.items.findIndex((item) => item.start_time > time)
                         : state.items.findLastIndex((item) => item.start_time < time);
  if (index >= 0) playItem(index);
}

// Where the browser will not start sound without a click, the button says
// what a click will do.
function offerPlay(started, time) {
  $("play-from").hidden = started;
  if (!started) $("play-from").textContent = `Play from ${time.slice(11)}`;
}

function hashParameters() {
  return new URLSearchParams(location.hash.slice(1));
}

function setHash() {
  const parameters = new URLSearchParams({ date: state.date });
  history.replaceState(null, "", `${location.search}#${parameters}`);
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

  state.recordings = new Map(days.flatMap(({ day }) =>
    day.recordings.map((recording) => [recording.wav, recording])));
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
  endLive();
  const started = await player.playFrom(
    sourceOf(item.label, { ...item.recordingEntry, recording: item.recording }), item.first_block);
  offerPlay(started, item.start);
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
    endLive();
    offerPlay(await player.playFrom(sourceOf(label, found), found.block), found.time);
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

// A recording in progress grows in the latest day only.
function showingLatestDay() {
  return state.date !== "" && !state.days.some((day) => day > state.date);
}

// Asks each channel for its newest blocks, which is cheap, and the day again
// only when it does not hold them yet; a new day is moved to.
async function follow() {
  if (document.visibilityState !== "visible" || !showingLatestDay()) return;
  const newest = await Promise.all(state.channels.map(({ label }) =>
    getJson(`/api/live?${new URLSearchParams({ channel: label })}`).catch((error) => {
      if (error.status === 404) return null;
      throw error;
    })));
  const found = newest.filter(Boolean);
  if (found.some(({ last }) => last.slice(0, 10) > state.date)) {
    const { channels } = await watchProgress();
    setChannels(channels);
    await loadDay(state.days.at(-1));
  } else if (found.some(({ wav, blocks }) => (state.recordings.get(wav)?.blocks ?? -1) < blocks)) {
    await loadDay(state.date);
  }
}

// One request at a time: the next is asked for only after the last is answered.
async function keepFollowing() {
  try {
    await follow();
  } catch (error) {
    fail(error);
  }
  setTimeout(keepFollowing, kFollowPoll);
}

function setSpeed(rate) {
  player.setSpeed(rate);
  for (const button of document.querySelectorAll(".speed button")) {
    button.setAttribute("aria-pressed", String(Number(button.dataset.rate) === rate));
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
  $("play-from").addEventListener("click", async () => {
    $("play-from").hidden = await player.play();
  });
  player.audio.addEventListener("play", endLive);
  $("live").addEventListener("click", listenLive);
  $("copy-link").addEventListener("click", () => {
    const moment = player.time === null ? null : clock.format(player.time);
    copyLink(momentAddress(player.source?.label, moment, state.date), $("link"), $("link-said"));
  });
  $("mark-start").addEventListener("click", () =>
    marks.markStart(player.source && { label: player.source.label, time: player.time }));
  $("mark-end").addEventListener("click", () =>
    marks.markEnd(player.source && { label: player.source.label, time: player.time }));
  for (const button of document.querySelectorAll(".speed button")) {
    button.addEventListener("click", () => setSpeed(Number(button.dataset.rate)));
  }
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
    const moment = momentOfAddress();
    const wanted = moment?.at.slice(0, 10) ?? hashParameters().get("date");
    await loadDay(wanted || state.days.at(-1) || today());
    if (!done) setTimeout(pollProgress, kProgressPoll);
    if (moment) await locate(moment.channel, moment.at);
  } catch (error) {
    fail(error);
  }
  keepFollowing();
}

start();
