import { WEB_WIDGET_TYPES } from "../grid/asset";
import { hasNativeContent } from "./widgetData";
import { asObject, isObject, nonEmptyText, type JsonObject } from "./values";

export function isWebWidgetType(type: unknown): boolean {
  return typeof type === "string" && WEB_WIDGET_TYPES.has(type);
}

const isWebObject = (value: unknown): value is JsonObject => isObject(value) && value.type === "web";

// Where a widget data says that the service renders it as a page.
export function webViewDescription(data: unknown): JsonObject | undefined {
  const d = asObject(data);
  if (d.type === "web" && nonEmptyText(d.url) !== undefined) return d;
  if (isWebObject(d.view)) return d.view;
  if (isObject(d.view) && isWebObject(d.view.web)) return d.view.web;
  return undefined;
}

interface AssetLike {
  type?: unknown;
  widget_data?: unknown;
}

export function isWebWidget(asset: AssetLike): boolean {
  return isWebWidgetType(asset.type) || webViewDescription(asset.widget_data) !== undefined;
}

// A tile shows the frame unless it is an icon, or the service also sent
// native content that the tile can draw itself.
export function tileFramesWidget(asset: AssetLike, size: string): boolean {
  if (size === "icon" || !isWebWidget(asset)) return false;
  return isWebWidgetType(asset.type) || !hasNativeContent(asset.widget_data);
}
