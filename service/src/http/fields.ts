import { badRequest } from "./errors.ts";
import type { JsonObject } from "./io.ts";

// Small readers for request fields: each names the field in its error, so a
// front end that sends the wrong shape learns exactly what was wrong.

export function requiredText(body: JsonObject, key: string, { nonEmpty = true } = {}): string {
  const value = body[key];
  if (typeof value !== "string") throw badRequest(`${key} must be a text`);
  if (nonEmpty && value.trim() === "") throw badRequest(`${key} must not be empty`);
  return value;
}

export function optionalText(body: JsonObject, key: string): string | undefined {
  const value = body[key];
  if (value === undefined) return undefined;
  if (typeof value !== "string") throw badRequest(`${key} must be a text when given`);
  return value;
}

export function optionalObject(body: JsonObject, key: string): JsonObject | undefined {
  const value = body[key];
  if (value === undefined) return undefined;
  if (!isObject(value)) throw badRequest(`${key} must be an object when given`);
  return value;
}

export function requiredObject(body: JsonObject, key: string): JsonObject {
  const value = body[key];
  if (!isObject(value)) throw badRequest(`${key} must be an object`);
  return value;
}

export function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function refuseUnknownKeys(body: JsonObject, allowed: readonly string[]): void {
  const unknown = Object.keys(body).filter((key) => !allowed.includes(key));
  if (unknown.length > 0) throw badRequest(`unexpected field ${unknown.join(", ")}`);
}
