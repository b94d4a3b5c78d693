import { sha256Hex } from "./ids";

const HUES = [5, 25, 55, 85, 120, 150, 180, 215, 245, 275, 305, 335] as const;

function hueOf(text: string): number {
  return HUES[Number.parseInt(sha256Hex(text).slice(0, 8), 16) % 12]!;
}

export function personHueForUser(userId: string): number {
  return hueOf(userId);
}

export function personHueForEmail(email: string): number {
  return hueOf(`email:${email.trim().toLowerCase()}`);
}
