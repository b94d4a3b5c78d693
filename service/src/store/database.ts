import { chmodSync, mkdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import Database from "better-sqlite3";

/** Bumped whenever the tables change; a file from a newer stand-in is refused, not guessed at. */
export const SCHEMA_VERSION = 1;
/** Marks a file as ours ("PLRY"), so another program's database is never taken for an empty store. */
const APPLICATION_ID = 0x504c5259;
export const DATA_FILE = "stand-in.sqlite";

/** Where the store lives: a folder that holds its file, or memory (a fresh store per process). */
export type DataLocation = { kind: "memory" } | { kind: "dir"; dir: string };

/** A data file the stand-in cannot use; the message is the one line a person needs. */
export class DataFileError extends Error {}

/** One kind of record as memory holds it, kept in its own table, one row per key. */
export interface Collection {
  table: string;
  entries(): Iterable<readonly [string, unknown]>;
  restore(rows: Array<[string, unknown]>): void;
  /**
   * The records that may have changed since `settle` (undefined: removed), or null when the
   * collection cannot tell, and every record is compared with what the file holds.
   */
  changes?(): Iterable<readonly [string, unknown]> | null;
  /** Memory and the file agree again (after a save, a load or a revert). */
  settle?(): void;
}

/** What the saves so far cost: records turned into JSON text, and rows written or removed. */
export interface SaveStats {
  serialised: number;
  written: number;
}

type Row = { key: string; body: string };

function sqliteCode(e: unknown): string {
  return typeof e === "object" && e !== null && "code" in e ? String((e as { code: unknown }).code) : "";
}

/**
 * The records of every collection in SQLite. Memory holds the working copy; `save` writes what
 * changed since the last save in one transaction, so a file never holds half of a request's work.
 */
export class Store {
  private readonly saved = new Map<string, Map<string, string>>();
  private readonly statements = new Map<string, { upsert: Database.Statement; remove: Database.Statement }>();
  readonly stats: SaveStats = { serialised: 0, written: 0 };
  /** Also compares every record at each save and fails on a change no collection reported (tests). */
  checkChanges = false;

  private constructor(private readonly db: Database.Database, private readonly collections: Collection[],
    /** No records yet: the caller seeds. */
    readonly fresh: boolean, readonly file: string | null) {
    for (const c of collections) {
      this.saved.set(c.table, new Map());
      this.statements.set(c.table, {
        upsert: db.prepare(`INSERT INTO ${c.table} (key, body) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET body = excluded.body`),
        remove: db.prepare(`DELETE FROM ${c.table} WHERE key = ?`),
      });
    }
  }

  static open(location: DataLocation, collections: Collection[], options: { reset?: boolean } = {}): Store {
    for (const c of collections) if (!/^[a-z_]+$/.test(c.table)) throw new Error(`bad table name ${c.table}`);
    if (location.kind === "memory") {
      const db = new Database(":memory:");
      createSchema(db, collections);
      return new Store(db, collections, true, null);
    }
    const file = join(location.dir, DATA_FILE);
    if (options.reset) for (const f of [file, `${file}-wal`, `${file}-shm`, `${file}-journal`]) rmSync(f, { force: true });
    mkdirSync(location.dir, { recursive: true, mode: 0o700 });
    const fix = "Start it with --reset to replace the file with a fresh seeded store, or with --data DIR to use another folder.";
    let db: Database.Database | null = null;
    try {
      db = new Database(file);
      // One stand-in per file: memory is the working copy, so a second process would overwrite the first one's work.
      db.pragma("locking_mode = EXCLUSIVE");
      // Nothing is written before the file proves to be ours: a refused file stays as it was.
      const appId = db.pragma("application_id", { simple: true }) as number;
      const version = db.pragma("user_version", { simple: true }) as number;
      const tables = db.prepare("SELECT count(*) AS n FROM sqlite_master").get() as { n: number };
      if (appId === 0 && version === 0 && tables.n === 0) {
        useWal(db);
        createSchema(db, collections);
        chmodSync(file, 0o600);
        return new Store(db, collections, true, file);
      }
      if (appId !== APPLICATION_ID) throw new DataFileError(`The data file ${file} is a database of another program. ${fix}`);
      if (version > SCHEMA_VERSION) {
        throw new DataFileError(`The data file ${file} was written by a newer stand-in (schema ${version}; this one reads ${SCHEMA_VERSION}). ${fix}`);
      }
      if (version < SCHEMA_VERSION) throw new DataFileError(`The data file ${file} is from an older stand-in (schema ${version}). ${fix}`);
      const check = String(db.pragma("quick_check(1)", { simple: true }));
      if (check !== "ok") throw new DataFileError(`The data file ${file} is damaged (${check.replace(/[\s*]+/g, " ").trim().slice(0, 160)}). ${fix}`);
      useWal(db);
      const store = new Store(db, collections, false, file);
      store.load();
      return store;
    } catch (e) {
      db?.close();
      if (e instanceof DataFileError) throw e;
      const code = sqliteCode(e);
      const why = e instanceof Error ? e.message : String(e);
      if (code === "SQLITE_BUSY" || code === "SQLITE_LOCKED") {
        throw new DataFileError(`The data file ${file} is in use by another stand-in. Stop that one, or start this one with --data DIR to use another folder.`);
      }
      if (code.startsWith("SQLITE_")) throw new DataFileError(`The data file ${file} is not a database the stand-in can read (${why}). ${fix}`);
      if (e instanceof SyntaxError || e instanceof TypeError) throw new DataFileError(`The data file ${file} holds a record that does not read back (${why}). ${fix}`);
      throw e;
    }
  }

  /** Reads every table into memory. */
  private load(): void {
    for (const c of this.collections) {
      const rows = this.db.prepare(`SELECT key, body FROM ${c.table} ORDER BY key`).all() as Row[];
      const saved = this.saved.get(c.table)!;
      c.restore(rows.map((r) => [r.key, JSON.parse(r.body) as unknown]));
      for (const r of rows) saved.set(r.key, r.body);
      c.settle?.();
    }
  }

  /** Writes what changed in memory since the last save, all of it or (on failure) none of it. */
  save(): void {
    const changes: Array<{ table: string; key: string; body: string | null }> = [];
    for (const c of this.collections) {
      const saved = this.saved.get(c.table)!;
      const reported = c.changes?.() ?? null;
      if (reported === null) {
        changes.push(...this.compareAll(c));
        continue;
      }
      const keys = new Set<string>();
      for (const [key, value] of reported) {
        keys.add(key);
        const body = value === undefined ? null : this.serialise(value);
        if (body === null ? saved.has(key) : saved.get(key) !== body) changes.push({ table: c.table, key, body });
      }
      if (this.checkChanges) {
        const missed = this.compareAll(c, false).find((ch) => !keys.has(ch.key));
        if (missed) throw new Error(`${c.table} changed record ${missed.key} without reporting it`);
      }
    }
    if (changes.length > 0) {
      this.db.transaction(() => {
        for (const ch of changes) {
          const st = this.statements.get(ch.table)!;
          if (ch.body === null) st.remove.run(ch.key);
          else st.upsert.run(ch.key, ch.body);
        }
      })();
      this.stats.written += changes.length;
    }
    for (const ch of changes) {
      const saved = this.saved.get(ch.table)!;
      if (ch.body === null) saved.delete(ch.key);
      else saved.set(ch.key, ch.body);
    }
    for (const c of this.collections) c.settle?.();
  }

  private serialise(value: unknown, counted = true): string {
    if (counted) this.stats.serialised += 1;
    return JSON.stringify(value);
  }

  /** Every record of a collection against what the file holds. */
  private compareAll(c: Collection, counted = true): Array<{ table: string; key: string; body: string | null }> {
    const saved = this.saved.get(c.table)!;
    const out: Array<{ table: string; key: string; body: string | null }> = [];
    const seen = new Set<string>();
    for (const [key, value] of c.entries()) {
      seen.add(key);
      const body = this.serialise(value, counted);
      if (saved.get(key) !== body) out.push({ table: c.table, key, body });
    }
    for (const key of saved.keys()) if (!seen.has(key)) out.push({ table: c.table, key, body: null });
    return out;
  }

  /** Puts memory back to what the file holds (after a save that failed). */
  revert(): void {
    for (const c of this.collections) {
      c.restore([...this.saved.get(c.table)!].map(([k, body]) => [k, JSON.parse(body) as unknown]));
      c.settle?.();
    }
  }

  close(): void {
    if (this.db.open) this.db.close();
  }
}

function useWal(db: Database.Database): void {
  db.pragma("journal_mode = WAL");
  db.pragma("synchronous = NORMAL");
}

function createSchema(db: Database.Database, collections: Collection[]): void {
  db.transaction(() => {
    for (const c of collections) db.exec(`CREATE TABLE ${c.table} (key TEXT PRIMARY KEY, body TEXT NOT NULL) WITHOUT ROWID`);
    db.pragma(`application_id = ${APPLICATION_ID}`);
    db.pragma(`user_version = ${SCHEMA_VERSION}`);
  })();
}
