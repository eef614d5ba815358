// The browser's and the phone's media controls, where they exist: what is
// heard, and play, pause, skips and the previous and next transmission, with
// the screen locked too.

export class MediaControls {
  // actions: {play, pause, skip(seconds), previous, next}.
  constructor(actions) {
    this.session = navigator.mediaSession ?? null;
    this.shown = "";
    this.written = 0;
    if (!this.session) return;
    const handlers = {
      play: () => actions.play(),
      pause: () => actions.pause(),
      seekbackward: (details) => actions.skip(-(details.seekOffset || 5)),
      seekforward: (details) => actions.skip(details.seekOffset || 5),
      previoustrack: () => actions.previous(),
      nexttrack: () => actions.next(),
    };
    for (const [action, handler] of Object.entries(handlers)) {
      try {
        this.session.setActionHandler(action, handler);
      } catch {
        // A browser without this action leaves it to its own controls.
      }
    }
  }

  // At most once a second while playing, so the lock screen is not redrawn
  // five times a second.
  show(title, label, playing) {
    if (!this.session) return;
    this.session.playbackState = playing ? "playing" : "paused";
    const key = `${title}|${label}`;
    const now = Date.now();
    if (key === this.shown || (playing && now - this.written < 1000)) return;
    this.shown = key;
    this.written = now;
    this.session.metadata = new MediaMetadata({ title, artist: label, album: "Harkdeck" });
  }
}
