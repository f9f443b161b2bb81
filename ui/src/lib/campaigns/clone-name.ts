// The name a cloned campaign is offered under: the original's, shortened so that the name with
// its suffix stays within the 120 characters a campaign name may have.

const MAX_NAME = 120;

/** `name` cut to fit, trailing white space removed, then a space and `suffix` ("(copy)"). */
export function cloneName(name: string, suffix: string): string {
  // Counted in code points, so that a cut never splits an emoji or other astral character.
  const keep = Math.max(1, MAX_NAME - Array.from(suffix).length - 1);
  return `${Array.from(name).slice(0, keep).join('').trimEnd()} ${suffix}`;
}
