// How a transfer's progress reads to assistive technology: a progress bar
// with its value, or without one before the first report.
export function progressAria(name: string, percent: number | undefined) {
  return {
    role: "progressbar",
    "aria-label": `Uploading ${name}`,
    "aria-valuemin": 0,
    "aria-valuemax": 100,
    "aria-valuenow": percent,
  } as const;
}
