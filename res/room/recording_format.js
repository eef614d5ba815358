// The layout of the recorder's wave files, as the page reads them: 8-bit
// unsigned mono at 11025 Hz after a 46-byte header, in blocks of 0.2 s.

export const kHeaderBytes = 46;
export const kSampleRate = 11025;
export const kBlockBytes = 2205;
export const kBlockSeconds = 0.2;
