// What the seeded web widgets draw. The figures agree with the jobs and
// schedule runs that talk about them (the nightly digest's counts).

// Fourteen days of signups by channel, the last being yesterday's: 1,204 in
// all, 38 % from podcasts; the day before 1,150, most from newsletter swaps.
export const SIGNUP_CHART = {
  unit: "signups",
  series: [
    { anchor: "channel[podcasts]", label: "Podcasts", color: "#f0a500", values: [232, 241, 255, 262, 280, 296, 310, 322, 340, 392, 300, 351, 330, 458] },
    { anchor: "channel[newsletters]", label: "Newsletter swaps", color: "#38bdf8", values: [190, 186, 200, 214, 228, 240, 251, 262, 270, 280, 262, 300, 345, 301] },
    { anchor: "channel[search]", label: "Search", color: "#a78bfa", values: [268, 260, 255, 249, 246, 240, 236, 231, 230, 218, 290, 265, 295, 262] },
    { anchor: "channel[direct]", label: "Direct", color: "#34d399", values: [140, 146, 150, 148, 155, 160, 158, 163, 166, 142, 135, 170, 180, 183] },
  ],
};

// The Tidewater identity as the workshop left it: calm, coastal, precise,
// and no navy.
export const MOODBOARD = {
  frames: [
    { anchor: "frame[palette]", kind: "palette", title: "Palette",
      colors: [{ name: "Sea glass", hex: "#8fc1b5" }, { name: "Driftwood", hex: "#b9a68d" }, { name: "Fog", hex: "#dde2e4" },
        { name: "Kelp", hex: "#3e5c50" }, { name: "Coral", hex: "#ef8a6c" }] },
    { anchor: "frame[type]", kind: "type", title: "Typography", heading: "Calm. Coastal. Precise.",
      body: "Headlines in a light serif; text in a plain grotesque." },
    { anchor: "frame[photography]", kind: "photos", title: "Photography",
      shots: [
        { caption: "Low tide, first light", sky: "#e9d8c4", sea: "#8fb3b0", shore: "#cdb893" },
        { caption: "Harbour wall", sky: "#c9d6da", sea: "#5f8c8f", shore: "#9c9a94" },
        { caption: "Fog over the pier", sky: "#dfe4e6", sea: "#a8bcbf", shore: "#b9a68d" },
      ] },
    { anchor: "frame[mark]", kind: "mark", title: "Logo sketch", wordmark: "TIDEWATER", color: "#8fc1b5" },
    { anchor: "frame[avoid]", kind: "note", title: "From the workshop", text: "Avoid navy: the competitor owns it.", color: "#fde68a" },
    { anchor: "frame[tone]", kind: "note", title: "Tone", text: "Quiet confidence. Short sentences, no exclamation marks.", color: "#bbf7d0" },
  ],
};
