/** A dictionary: namespace → key → text, with nested groups where a namespace needs them. */
export interface Dictionary {
  [key: string]: string | Dictionary;
}
