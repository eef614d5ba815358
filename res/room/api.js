// Every request of the page goes through here, so every failure reads the
// same way and says what to do.

export class ApiError extends Error {
  constructor(message, status = 0) {
    super(message);
    this.status = status;
  }
}

async function request(url, options = {}) {
  let response;
  try {
    response = await fetch(url, { credentials: "same-origin", cache: "no-store", ...options });
  } catch {
    throw new ApiError(
      "The listening room cannot reach its server. Check that harkdeck-tool serve is still " +
        "running, then reload the page.");
  }
  if (response.status === 401) {
    throw new ApiError(
      "This link needs its token. Open the address that harkdeck-tool serve printed, the one " +
        "ending in ?token=…, and the page will remember it.", 401);
  }
  if (!response.ok) {
    const detail = (await response.text().catch(() => "")).trim();
    throw new ApiError(
      `The server answered ${response.status}${detail ? ` (${detail})` : ""} for ${url}. ` +
        "Reload the page; if it happens again, see the server's messages.", response.status);
  }
  return response;
}

export async function getJson(url) {
  return (await request(url)).json();
}

// Records first to first + count - 1 of a time file (fewer at its end), read
// through a byte range: record k is at byte k * recordBytes, little-endian
// and signed.
export async function getRecords(tim, recordBytes, first, count) {
  const from = first * recordBytes;
  const to = from + count * recordBytes - 1;
  let response;
  try {
    response = await request(tim, { headers: { Range: `bytes=${from}-${to}` } });
  } catch (error) {
    if (error.status === 416) return [];
    throw error;
  }
  let bytes = await response.arrayBuffer();
  // A server that ignores the range sends the whole file.
  if (response.status === 200) bytes = bytes.slice(from, to + 1);
  const view = new DataView(bytes);
  const records = [];
  for (let at = 0; at + recordBytes <= view.byteLength; at += recordBytes) {
    records.push(recordBytes === 4 ? view.getInt32(at, true)
                                    : Number(view.getBigInt64(at, true)));
  }
  return records;
}
