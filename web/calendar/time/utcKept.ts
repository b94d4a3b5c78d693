import { readStorage, writeStorage } from "../../design/format/storage";

/** Local-storage key of a user's choice to keep showing times in UTC. */
export function utcKeptKey(userId: string): string {
  return `pellory.utcKept.${userId}`;
}

export function readUtcKept(userId: string): boolean {
  return readStorage(utcKeptKey(userId)) === "1";
}

export function writeUtcKept(userId: string): void {
  writeStorage(utcKeptKey(userId), "1");
}
