// Whole percentages for progress figures.

/** `part` of `whole` in percent, to the nearest whole number with halves up; 0 when `whole` is 0. */
export function roundedPercent(part: number, whole: number): number {
  if (whole <= 0) return 0;
  // In integers, so that a half (1 of 8 is 12.5) never meets a binary rounding error.
  return Math.floor((200 * part + whole) / (2 * whole));
}
